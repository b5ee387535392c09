// Expressions. Every node starts with its kind and the position of its first token;
// use as<T>() to get at the fields of a kind.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sql/ast/data_type.h"
#include "sql/ast/list.h"
#include "sql/ast/names.h"
#include "sql/position.h"
#include "sql/quoting.h"

namespace sql {

struct Query;

enum class ExprKind : uint8_t {
  Identifier, CompoundIdentifier, Literal, TypedString, Placeholder, Wildcard,
  Unary, Binary, Nested, Tuple, Is, InList, InSubquery, InUnnest, Between, Like, Quantified,
  Function, Case, Cast, Extract, PositionOf, Substring, Trim, Overlay, Interval,
  Subquery, Exists, Array, Dict, Subscript, FieldAccess, JsonAccess, Lambda, Collate,
  AtTimeZone, Grouping,
};

struct Expr {
  ExprKind kind;
  Position position;
};

// a
struct Identifier : Expr {
  static constexpr ExprKind kKind = ExprKind::Identifier;
  Ident ident;
};

// a.b.c
struct CompoundIdentifier : Expr {
  static constexpr ExprKind kKind = ExprKind::CompoundIdentifier;
  std::span<const Ident> parts;
};

enum class LiteralKind : uint8_t { Number, String, Boolean, Null };

struct LiteralValue {
  LiteralKind kind = LiteralKind::Null;
  StringKind string_kind = StringKind::Single;  // for strings
  bool boolean = false;                         // for booleans
  // Numbers: the text as written (1, 1., .5, 1e-3, 0xFF). Strings: the text between the
  // delimiters with its escapes as written. Booleans and NULL: the word as written.
  std::string_view text;
  std::string_view tag;  // dollar-quoted strings: the tag between the dollars
};

struct Literal : Expr {
  static constexpr ExprKind kKind = ExprKind::Literal;
  LiteralValue value;
};

// DATE '2024-01-01', TIMESTAMP '...'
struct TypedString : Expr {
  static constexpr ExprKind kKind = ExprKind::TypedString;
  const DataType* type = nullptr;
  LiteralValue value;
};

// ?, $1, $name, :name
struct Placeholder : Expr {
  static constexpr ExprKind kKind = ExprKind::Placeholder;
  std::string_view text;
};

// * or t.* as a function argument: count(*)
struct Wildcard : Expr {
  static constexpr ExprKind kKind = ExprKind::Wildcard;
  ObjectName qualifier;  // no parts for a bare *
};

enum class UnaryOp : uint8_t { Minus, Plus, Not, BitNot };

struct Unary : Expr {
  static constexpr ExprKind kKind = ExprKind::Unary;
  UnaryOp op = UnaryOp::Minus;
  const Expr* operand = nullptr;
};

enum class BinaryOp : uint8_t {
  Or, And,
  Eq, DoubleEq, NotEq /* <> */, BangEq /* != */, Lt, Gt, LtEq, GtEq, Spaceship /* <=> */,
  Plus, Minus, Multiply, Divide, IntegerDivide /* // */, Modulo, Power /* ** */, Caret,
  Concat, BitOr, BitAnd, ShiftLeft, ShiftRight, Hash,
  Arrow, LongArrow, HashArrow, HashLongArrow, AtArrow, ArrowAt, Overlap /* && */,
  Match /* ~ */, MatchInsensitive /* ~* */, NotMatch /* !~ */, NotMatchInsensitive /* !~* */,
  Question /* ? */,
};

// =, <>, !=, <, >, <=, >= (and ==); not <=>.
bool is_comparison(BinaryOp op);
std::string_view binary_op_text(BinaryOp op);

struct Binary : Expr {
  static constexpr ExprKind kKind = ExprKind::Binary;
  BinaryOp op = BinaryOp::Eq;
  const Expr* left = nullptr;
  const Expr* right = nullptr;
};

// (expr): kept so that rules can see and strip parentheses.
struct Nested : Expr {
  static constexpr ExprKind kKind = ExprKind::Nested;
  const Expr* inner = nullptr;
};

// (a, b) and the empty grouping set ()
struct Tuple : Expr {
  static constexpr ExprKind kKind = ExprKind::Tuple;
  List<Expr> items;
};

enum class IsTest : uint8_t { Null, True, False, Unknown, DistinctFrom };

// x IS [NOT] NULL / TRUE / FALSE / UNKNOWN / DISTINCT FROM y
struct Is : Expr {
  static constexpr ExprKind kKind = ExprKind::Is;
  const Expr* operand = nullptr;
  IsTest test = IsTest::Null;
  bool negated = false;
  const Expr* right = nullptr;  // DISTINCT FROM only
};

struct InList : Expr {
  static constexpr ExprKind kKind = ExprKind::InList;
  const Expr* operand = nullptr;
  bool negated = false;
  List<Expr> items;
};

struct InSubquery : Expr {
  static constexpr ExprKind kKind = ExprKind::InSubquery;
  const Expr* operand = nullptr;
  bool negated = false;
  const Query* subquery = nullptr;
};

// x IN UNNEST(array)
struct InUnnest : Expr {
  static constexpr ExprKind kKind = ExprKind::InUnnest;
  const Expr* operand = nullptr;
  bool negated = false;
  const Expr* array = nullptr;
};

struct Between : Expr {
  static constexpr ExprKind kKind = ExprKind::Between;
  const Expr* operand = nullptr;
  bool negated = false;
  const Expr* low = nullptr;
  const Expr* high = nullptr;
};

enum class LikeKind : uint8_t { Like, ILike, SimilarTo, RLike, Regexp, Glob };

struct Like : Expr {
  static constexpr ExprKind kKind = ExprKind::Like;
  LikeKind like = LikeKind::Like;
  bool negated = false;
  const Expr* operand = nullptr;
  const Expr* pattern = nullptr;  // a Quantified for LIKE ANY (...)
  const Expr* escape = nullptr;
};

enum class Quantifier : uint8_t { Any, All, Some };

// The right side of x = ANY (subquery) or x LIKE ANY ('a', 'b').
struct Quantified : Expr {
  static constexpr ExprKind kKind = ExprKind::Quantified;
  Quantifier quantifier = Quantifier::Any;
  List<Expr> items;
  const Query* subquery = nullptr;  // instead of items
};

enum class SortDirection : uint8_t { None, Asc, Desc };
enum class NullsOrder : uint8_t { None, First, Last };

struct OrderByItem {
  const Expr* expr = nullptr;
  SortDirection direction = SortDirection::None;
  NullsOrder nulls = NullsOrder::None;
};

// ORDER BY a, b DESC, or ORDER BY ALL with its own direction and nulls order.
struct OrderBy {
  Position position;
  bool all = false;
  SortDirection all_direction = SortDirection::None;
  NullsOrder all_nulls = NullsOrder::None;
  List<OrderByItem> items;
};

// An expression with an optional alias: REPLACE (x + 1 AS x), PIVOT ... IN ('a' AS a).
struct AliasedExpr {
  const Expr* expr = nullptr;
  const Ident* alias = nullptr;
};

enum class ArgOperator : uint8_t { None, FatArrow /* => */, Assign /* := */ };

struct FunctionArg {
  const Ident* name = nullptr;  // named argument
  ArgOperator op = ArgOperator::None;
  const Expr* value = nullptr;
  const Ident* alias = nullptr;  // STRUCT(1 AS a)
};

enum class FrameUnits : uint8_t { Rows, Range, Groups };
enum class FrameBoundKind : uint8_t { UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing };

struct FrameBound {
  FrameBoundKind kind = FrameBoundKind::CurrentRow;
  const Expr* offset = nullptr;  // n PRECEDING / n FOLLOWING
};

struct WindowFrame {
  FrameUnits units = FrameUnits::Rows;
  bool between = false;
  FrameBound start;
  FrameBound end;  // when between
};

// (PARTITION BY ... ORDER BY ... ROWS ...), possibly starting from a named window.
struct WindowSpec {
  Position position;
  const Ident* base = nullptr;
  List<Expr> partition_by;
  const OrderBy* order_by = nullptr;
  const WindowFrame* frame = nullptr;
};

enum class NullTreatment : uint8_t { None, Ignore, Respect };
enum class ArgQuantifier : uint8_t { None, Distinct, All };

struct Function : Expr {
  static constexpr ExprKind kKind = ExprKind::Function;
  ObjectName name;
  ArgQuantifier quantifier = ArgQuantifier::None;
  List<FunctionArg> args;
  const Query* subquery = nullptr;  // ARRAY(SELECT ...): a query as the whole argument list
  NullTreatment nulls_inside = NullTreatment::None;  // f(x IGNORE NULLS)
  const OrderBy* order_by = nullptr;                 // f(x ORDER BY y)
  const Expr* limit = nullptr;                       // f(x ORDER BY y LIMIT n)
  NullTreatment nulls = NullTreatment::None;         // f(x) IGNORE NULLS
  const OrderBy* within_group = nullptr;
  const Expr* filter = nullptr;
  const WindowSpec* over = nullptr;
  const Ident* over_name = nullptr;  // OVER w
};

struct WhenClause {
  const Expr* condition = nullptr;
  const Expr* result = nullptr;
};

struct Case : Expr {
  static constexpr ExprKind kKind = ExprKind::Case;
  const Expr* operand = nullptr;
  List<WhenClause> whens;
  const Expr* otherwise = nullptr;
};

enum class CastKind : uint8_t { Cast, TryCast, SafeCast, DoubleColon };

struct Cast : Expr {
  static constexpr ExprKind kKind = ExprKind::Cast;
  CastKind cast = CastKind::Cast;
  const Expr* expr = nullptr;
  const DataType* type = nullptr;
};

// EXTRACT(field FROM source)
struct Extract : Expr {
  static constexpr ExprKind kKind = ExprKind::Extract;
  Ident field;
  const Expr* source = nullptr;
};

// POSITION(needle IN haystack)
struct PositionOf : Expr {
  static constexpr ExprKind kKind = ExprKind::PositionOf;
  const Expr* needle = nullptr;
  const Expr* haystack = nullptr;
};

// SUBSTRING(x FROM a FOR b); the comma form is an ordinary function call.
struct Substring : Expr {
  static constexpr ExprKind kKind = ExprKind::Substring;
  const Expr* expr = nullptr;
  const Expr* from = nullptr;
  const Expr* length = nullptr;
};

enum class TrimSide : uint8_t { None, Both, Leading, Trailing };

// TRIM([BOTH | LEADING | TRAILING] [chars] FROM x); TRIM(x) is an ordinary call.
struct Trim : Expr {
  static constexpr ExprKind kKind = ExprKind::Trim;
  TrimSide side = TrimSide::None;
  const Expr* characters = nullptr;
  const Expr* expr = nullptr;
};

// OVERLAY(x PLACING y FROM a [FOR b])
struct Overlay : Expr {
  static constexpr ExprKind kKind = ExprKind::Overlay;
  const Expr* expr = nullptr;
  const Expr* placing = nullptr;
  const Expr* from = nullptr;
  const Expr* length = nullptr;
};

// INTERVAL '1' DAY, INTERVAL 3 MONTH, INTERVAL '1-2' YEAR TO MONTH, INTERVAL '90' DAY (3)
struct Interval : Expr {
  static constexpr ExprKind kKind = ExprKind::Interval;
  const Expr* value = nullptr;
  std::string_view unit;  // as written, "" when absent
  std::string_view precision;
  std::string_view to_unit;
  std::string_view to_precision;
};

struct Subquery : Expr {
  static constexpr ExprKind kKind = ExprKind::Subquery;
  const Query* query = nullptr;
};

struct Exists : Expr {
  static constexpr ExprKind kKind = ExprKind::Exists;
  const Query* query = nullptr;
};

// ARRAY[1, 2] or [1, 2]
struct Array : Expr {
  static constexpr ExprKind kKind = ExprKind::Array;
  bool keyword = false;
  List<Expr> items;
};

struct DictEntry {
  const Expr* key = nullptr;
  const Expr* value = nullptr;
};

// {'a': 1} or MAP {'a': 1}
struct Dict : Expr {
  static constexpr ExprKind kKind = ExprKind::Dict;
  bool map = false;
  List<DictEntry> entries;
};

// a[i], a[i:j], a[:j], a[i:]
struct Subscript : Expr {
  static constexpr ExprKind kKind = ExprKind::Subscript;
  const Expr* base = nullptr;
  const Expr* index = nullptr;
  bool slice = false;
  const Expr* end = nullptr;
};

// (expr).field, a[1].field
struct FieldAccess : Expr {
  static constexpr ExprKind kKind = ExprKind::FieldAccess;
  const Expr* base = nullptr;
  Ident field;
};

// Semi-structured access: value:name, metadata:"Key"
struct JsonAccess : Expr {
  static constexpr ExprKind kKind = ExprKind::JsonAccess;
  const Expr* base = nullptr;
  Ident key;
};

enum class LambdaSyntax : uint8_t { Arrow /* x -> */, ParenArrow /* (x, y) -> */, Keyword /* LAMBDA x: */ };

struct Lambda : Expr {
  static constexpr ExprKind kKind = ExprKind::Lambda;
  LambdaSyntax syntax = LambdaSyntax::Arrow;
  std::span<const Ident> params;
  const Expr* body = nullptr;
};

struct Collate : Expr {
  static constexpr ExprKind kKind = ExprKind::Collate;
  const Expr* expr = nullptr;
  ObjectName collation;
};

struct AtTimeZone : Expr {
  static constexpr ExprKind kKind = ExprKind::AtTimeZone;
  const Expr* expr = nullptr;
  const Expr* zone = nullptr;
};

enum class GroupingKind : uint8_t { Rollup, Cube, GroupingSets };

// ROLLUP (a, b), CUBE (a, b), GROUPING SETS ((a), (b), ()) in GROUP BY.
struct Grouping : Expr {
  static constexpr ExprKind kKind = ExprKind::Grouping;
  GroupingKind grouping = GroupingKind::Rollup;
  List<Expr> items;
};

}  // namespace sql
