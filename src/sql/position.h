// Where a token or a tree node starts in the source text.
#pragma once

#include <compare>
#include <cstdint>

namespace sql {

// 1-based line and 1-based column counted in Unicode code points. Only "\n" ends a
// line ("\r\n" therefore ends one line, a lone "\r" is an ordinary character), and a
// tab is one column.
struct Position {
  uint64_t line = 1;
  uint64_t column = 1;

  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

}  // namespace sql
