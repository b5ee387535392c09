// Constant evaluation of expressions, as far as it can be done without knowing any row:
// the value of a literal, and whether a condition such as `ON 1 = 1` holds for every row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "sql/ast.h"

namespace rilo {

// The expression inside any number of parentheses.
const sql::Expr& without_parentheses(const sql::Expr& expr);

// A number keeps its text as written (`-` prefixed for a negation); a boolean its value.
using StaticValue = std::variant<std::string, bool>;

// After removing parentheses: a number literal, `-` applied to an expression with a
// static number, or a boolean literal. Anything else has none.
std::optional<StaticValue> static_value(const sql::Expr& expr);

enum class Truth : uint8_t { False, True, Unknown };

// Three-valued: parentheses, NOT, IS [NOT] TRUE / FALSE, AND, OR, boolean literals and
// comparisons of two static values; everything else is unknown.
Truth static_boolean(const sql::Expr& expr);

}  // namespace rilo
