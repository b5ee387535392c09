// The escapes of JSON strings: the short ones, a backslash and one letter, as both readers
// decode them, and the one form the writer gives each byte.
#pragma once

#include <array>

namespace json {

// The character the short escape `\code` stands for, or 0 when `code` makes no short
// escape (`u` starts a \uXXXX escape, which takes more than a table).
constexpr char short_escape_value(char code) {
  switch (code) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

// How the writer writes each byte of a string: 0 as it is; otherwise the letter of its
// short escape, or 'u' for \u00xx with lowercase hex digits.
inline constexpr std::array<char, 256> kWrittenEscapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

}  // namespace json
