/*
 * Builds the user-facing text of a glob Error from its kind, its pattern and its byte offset.
 */
#include "glob/error.h"

#include <string_view>

namespace glob {
namespace {

std::string_view describe(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::UnclosedCharacterClass:
      return "unclosed character class";
    case ErrorKind::InvalidRange:
      return "character range ends before it starts";
    case ErrorKind::UnclosedAlternation:
      return "unclosed alternation";
    case ErrorKind::UnmatchedCloseBrace:
      return "unmatched '}'";
    case ErrorKind::EmptyAlternation:
      return "alternation has no non-empty alternative";
    case ErrorKind::DanglingEscape:
      return "dangling escape '\\' at the end";
    case ErrorKind::NestingTooDeep:
      return "alternations nested too deeply";
  }
  // Reached only for a value outside the listed kinds.
  return "malformed glob";
}

// Users read columns in characters, so continuation bytes do not count.
size_t column_of(std::string_view text, size_t offset) {
  // Counts the bytes before offset that are not UTF-8 continuation bytes (10xxxxxx): for bytes C3
  // A9 2A and offset 2, only C3 counts, giving column 2. An offset past the end counts the whole
  // pattern.
  size_t column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

}  // namespace

std::string Error::text() const {
  std::string out = "invalid glob \"";
  out += pattern;
  out += "\": ";
  out += describe(kind);
  out += " at column ";
  out += std::to_string(column_of(pattern, offset));
  return out;
}

}  // namespace glob
