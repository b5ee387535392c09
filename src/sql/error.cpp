/*
 * Joins a parse error's message with its line and column.
 */
#include "sql/error.h"

namespace sql {

std::string ParseError::text() const {
  return message + " at line " + std::to_string(position.line) + ", column " +
         std::to_string(position.column);
}

}  // namespace sql
