// Errors of the JSON reader: one message and the place in the text where it was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace json {

// A 1-based line and a 1-based column counted in Unicode characters.
struct TextPosition {
  uint64_t line = 1;
  uint64_t column = 1;
};

// Computes the position of a byte offset. Only error paths call this, so the reader
// never tracks lines while it runs.
TextPosition position_of(std::string_view text, size_t offset);

struct Error {
  std::string message;
  TextPosition position;

  // "<message> at line <l> column <c>"
  std::string text() const;
};

}  // namespace json
