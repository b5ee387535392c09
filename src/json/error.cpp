/*
 * Turns a byte offset into a line and column by scanning from the start, and formats an error with
 * that place.
 */
#include "json/error.h"

namespace json {

TextPosition position_of(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  TextPosition position;
  for (size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      // Continuation bytes belong to the character already counted.
      ++position.column;
    }
  }
  return position;
}

std::string Error::text() const {
  return message + " at line " + std::to_string(position.line) + " column " +
         std::to_string(position.column);
}

}  // namespace json
