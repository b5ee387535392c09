// Parse errors: what was expected, what was found, and where.
#pragma once

#include <string>

#include "sql/position.h"

namespace sql {

struct ParseError {
  // "expected an expression, found ')'"
  std::string message;
  Position position;

  // "<message> at line <l>, column <c>"
  std::string text() const;
};

}  // namespace sql
