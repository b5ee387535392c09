// The short escapes of JSON strings, a backslash and one letter, as both readers decode them.
#pragma once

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

}  // namespace json
