/*
 * Evaluates expressions without reading any row. `static_value` extracts number and boolean
 * literals, keeping a number's text as written. `static_boolean` folds conditions into
 * three-valued Truth, handing comparisons to `compare_statics`. Numbers are compared only when
 * both texts are identical or both parse as 128-bit integers. Every other case yields Unknown
 * rather than a guess.
 */
#include "rilo/rules/model/static_values.h"

#include <string_view>

namespace rilo {
namespace {

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// An optional sign and decimal digits that fit in 128 bits; nothing for decimals,
// exponents, hexadecimal numbers and overflow.
std::optional<Int128> signed_integer(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Empty text, or a sign with nothing after it, is not a number.
  if (text.empty()) return std::nullopt;
  // The negative range reaches one further than the positive: -2^127 parses, while the same digits
  // with no sign overflow.
  const UInt128 limit = (UInt128{1} << 127) - (negative ? 0 : 1);
  UInt128 magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<unsigned>(c - '0');
    // This tests magnitude * 10 + digit > limit without overflowing: were limit 127, magnitude 12
    // and digit 8 give (127 - 8) / 10 = 11, and 12 > 11 rejects 128.
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<Int128>(magnitude);
  // -2^127 has no positive counterpart; build it from the magnitude less one.
  return magnitude == 0 ? Int128{0} : -static_cast<Int128>(magnitude - 1) - 1;
}

Truth truth(bool value) { return value ? Truth::True : Truth::False; }

Truth negation(Truth value) {
  switch (value) {
    case Truth::True: return Truth::False;
    case Truth::False: return Truth::True;
    case Truth::Unknown: return Truth::Unknown;
  }
  // Reached only for a value outside the three enumerators.
  return Truth::Unknown;
}

bool is_equality(sql::BinaryOp op) {
  return op == sql::BinaryOp::Eq || op == sql::BinaryOp::DoubleEq;
}

bool is_inequality(sql::BinaryOp op) {
  return op == sql::BinaryOp::NotEq || op == sql::BinaryOp::BangEq;
}

template <class T>
Truth compare(sql::BinaryOp op, const T& left, const T& right) {
  if (is_equality(op)) return truth(left == right);
  if (is_inequality(op)) return truth(left != right);
  switch (op) {
    case sql::BinaryOp::Lt: return truth(left < right);
    case sql::BinaryOp::Gt: return truth(left > right);
    case sql::BinaryOp::LtEq: return truth(left <= right);
    case sql::BinaryOp::GtEq: return truth(left >= right);
    default: return Truth::Unknown;
  }
}

Truth compare_numbers(sql::BinaryOp op, const std::string& left, const std::string& right) {
  // Equal texts are equal numbers whatever their form (1.5 = 1.5, 1e3 = 1e3).
  if (left == right) return compare(op, 0, 0);
  const std::optional<Int128> left_integer = signed_integer(left);
  const std::optional<Int128> right_integer = signed_integer(right);
  // So 1.5 < 2 is Unknown, and so is 1e3 = 1000, because neither side pair parses as integers.
  if (!left_integer || !right_integer) return Truth::Unknown;
  return compare(op, *left_integer, *right_integer);
}

Truth compare_statics(const sql::Binary& comparison) {
  const std::optional<StaticValue> left = static_value(*comparison.left);
  if (!left) return Truth::Unknown;
  const std::optional<StaticValue> right = static_value(*comparison.right);
  if (!right) return Truth::Unknown;
  const bool* left_boolean = std::get_if<bool>(&*left);
  const bool* right_boolean = std::get_if<bool>(&*right);
  if (left_boolean != nullptr && right_boolean != nullptr) {
    // Booleans have equality but no order.
    if (!is_equality(comparison.op) && !is_inequality(comparison.op)) return Truth::Unknown;
    return compare(comparison.op, *left_boolean, *right_boolean);
  }
  // A boolean against a number is Unknown, not False.
  if (left_boolean != nullptr || right_boolean != nullptr) return Truth::Unknown;
  return compare_numbers(comparison.op, std::get<std::string>(*left),
                         std::get<std::string>(*right));
}

// One False decides regardless of the other side: FALSE AND x is False even when x is Unknown.
Truth static_and(Truth left, Truth right) {
  if (left == Truth::False || right == Truth::False) return Truth::False;
  if (left == Truth::True && right == Truth::True) return Truth::True;
  return Truth::Unknown;
}

// Mirror of static_and: TRUE OR x is True even when x is Unknown.
Truth static_or(Truth left, Truth right) {
  if (left == Truth::True || right == Truth::True) return Truth::True;
  if (left == Truth::False && right == Truth::False) return Truth::False;
  return Truth::Unknown;
}

Truth static_is(const sql::Is& is) {
  // Any other IS test is Unknown.
  if (is.test != sql::IsTest::True && is.test != sql::IsTest::False) return Truth::Unknown;
  // IS TRUE and IS NOT FALSE keep the value; IS FALSE and IS NOT TRUE negate it.
  const bool keeps = (is.test == sql::IsTest::True) != is.negated;
  const Truth value = static_boolean(*is.operand);
  return keeps ? value : negation(value);
}

}  // namespace

const sql::Expr& without_parentheses(const sql::Expr& expr) {
  const sql::Expr* inner = &expr;
  while (const auto* nested = sql::as<sql::Nested>(inner)) inner = nested->inner;
  return *inner;
}

std::optional<StaticValue> static_value(const sql::Expr& expr) {
  const sql::Expr& bare = without_parentheses(expr);
  if (const auto* literal = sql::as<sql::Literal>(&bare)) {
    switch (literal->value.kind) {
      case sql::LiteralKind::Number: return StaticValue{std::string(literal->value.text)};
      case sql::LiteralKind::Boolean: return StaticValue{literal->value.boolean};
      default: return std::nullopt;
    }
  }
  const auto* unary = sql::as<sql::Unary>(&bare);
  if (unary == nullptr || unary->op != sql::UnaryOp::Minus) return std::nullopt;
  // The recursion applies without_parentheses again, so -(5) gives "-5". A double negation --5
  // gives "--5", which signed_integer rejects, so -(-5) = 5 is Unknown.
  std::optional<StaticValue> operand = static_value(*unary->operand);
  // A negated boolean such as -TRUE has no static value.
  std::string* number = operand ? std::get_if<std::string>(&*operand) : nullptr;
  if (number == nullptr) return std::nullopt;
  number->insert(number->begin(), '-');
  return operand;
}

// Recursion follows the tree, whose depth the parser bounds.
Truth static_boolean(const sql::Expr& expr) {
  switch (expr.kind) {
    // Parentheses are peeled one level per call here rather than through without_parentheses.
    case sql::ExprKind::Nested: return static_boolean(*sql::as<sql::Nested>(&expr)->inner);
    case sql::ExprKind::Literal: {
      const sql::LiteralValue& value = sql::as<sql::Literal>(&expr)->value;
      return value.kind == sql::LiteralKind::Boolean ? truth(value.boolean) : Truth::Unknown;
    }
    case sql::ExprKind::Unary: {
      const auto* unary = sql::as<sql::Unary>(&expr);
      return unary->op == sql::UnaryOp::Not ? negation(static_boolean(*unary->operand))
                                            : Truth::Unknown;
    }
    case sql::ExprKind::Is: return static_is(*sql::as<sql::Is>(&expr));
    case sql::ExprKind::Binary: {
      const auto* binary = sql::as<sql::Binary>(&expr);
      if (binary->op == sql::BinaryOp::And) {
        return static_and(static_boolean(*binary->left), static_boolean(*binary->right));
      }
      if (binary->op == sql::BinaryOp::Or) {
        return static_or(static_boolean(*binary->left), static_boolean(*binary->right));
      }
      // Arithmetic and other non-comparison operators are Unknown, even when both operands are
      // static.
      return sql::is_comparison(binary->op) ? compare_statics(*binary) : Truth::Unknown;
    }
    default: return Truth::Unknown;
  }
}

}  // namespace rilo
