/*
 * Answers two questions about a BinaryOp for code that inspects or prints expressions: whether it
 * compares two values, and its standard spelling. Both are plain switches with no shared state.
 */
#include "sql/ast/expr.h"

namespace sql {

// Spaceship (<=>) and Custom fall to the default and give false, even when a custom operator's
// text looks like a comparison.
bool is_comparison(BinaryOp op) {
  switch (op) {
    case BinaryOp::Eq: case BinaryOp::DoubleEq: case BinaryOp::NotEq: case BinaryOp::BangEq:
    case BinaryOp::Lt: case BinaryOp::Gt: case BinaryOp::LtEq: case BinaryOp::GtEq:
      return true;
    default:
      return false;
  }
}

std::string_view binary_op_text(BinaryOp op) {
  switch (op) {
    case BinaryOp::Or: return "OR";
    case BinaryOp::And: return "AND";
    case BinaryOp::Eq: return "=";
    case BinaryOp::DoubleEq: return "==";
    case BinaryOp::NotEq: return "<>";
    case BinaryOp::BangEq: return "!=";
    case BinaryOp::Lt: return "<";
    case BinaryOp::Gt: return ">";
    case BinaryOp::LtEq: return "<=";
    case BinaryOp::GtEq: return ">=";
    case BinaryOp::Spaceship: return "<=>";
    case BinaryOp::Plus: return "+";
    case BinaryOp::Minus: return "-";
    case BinaryOp::Multiply: return "*";
    case BinaryOp::Divide: return "/";
    case BinaryOp::IntegerDivide: return "//";
    case BinaryOp::Modulo: return "%";
    case BinaryOp::Power: return "**";
    case BinaryOp::Caret: return "^";
    case BinaryOp::Concat: return "||";
    case BinaryOp::BitOr: return "|";
    case BinaryOp::BitAnd: return "&";
    case BinaryOp::ShiftLeft: return "<<";
    case BinaryOp::ShiftRight: return ">>";
    case BinaryOp::Hash: return "#";
    case BinaryOp::Arrow: return "->";
    case BinaryOp::LongArrow: return "->>";
    case BinaryOp::HashArrow: return "#>";
    case BinaryOp::HashLongArrow: return "#>>";
    case BinaryOp::AtArrow: return "@>";
    case BinaryOp::ArrowAt: return "<@";
    case BinaryOp::Overlap: return "&&";
    case BinaryOp::Match: return "~";
    case BinaryOp::MatchInsensitive: return "~*";
    case BinaryOp::NotMatch: return "!~";
    case BinaryOp::NotMatchInsensitive: return "!~*";
    case BinaryOp::Question: return "?";
    // Word operators come back in upper case whatever case the source used.
    case BinaryOp::Div: return "DIV";
    case BinaryOp::Mod: return "MOD";
    case BinaryOp::Xor: return "XOR";
    case BinaryOp::Overlaps: return "OVERLAPS";
    case BinaryOp::Assign: return ":=";
    // Custom's text lives in Binary::op_text, so callers must read the node.
    case BinaryOp::Custom: return "";
  }
  // Reached only when op holds a value outside the enumerators, since the switch has no default.
  return "?";
}

}  // namespace sql
