// ASCII case folding, the only folding SQL words get: keywords, interval units and the
// names rules look for are ASCII, and every other byte (UTF-8 included) stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sql {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

}  // namespace sql
