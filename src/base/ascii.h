// ASCII character classes and case, the only ones this system gives bytes of its own
// accord: SQL keywords, the words and names rules look for, hexadecimal escapes and
// file names are matched byte by byte, never by locale.
//
// The case fold changes the letters A-Z and a-z and nothing else: every other byte,
// UTF-8 included, stays as it is. Texts that are equal after folding are therefore equal
// ignoring the case of their ASCII letters only, which is what SQL words and the names
// rules compare need. Masking with `& 0xDF` is not this fold: it is right for letters
// alone and maps other bytes onto letters and punctuation (`{` onto `[`, digits onto
// control characters).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_letter(char c) { return is_ascii_upper(c) || is_ascii_lower(c); }

// The digits of lowercase hexadecimal, by value.
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The value of a hexadecimal digit of either case, or -1 for any other byte.
constexpr int hex_digit_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char ascii_lower(char c) {
  return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) {
  return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ascii_lower(c);
  return lower;
}

inline std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

// Whether the two texts differ at most in the ASCII case of their letters.
constexpr bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != ascii_lower(word[i])) return false;
  }
  return true;
}

}  // namespace base
