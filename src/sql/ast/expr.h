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

// Every kind of expression, each named like the node type that holds it. The list drives
// the enumeration and every per-kind dispatch (dispatch_expr below), so a new kind that
// lacks a renderer or walker method does not compile.
#define RILO_SQL_EXPR_KINDS(X)                                                             \
  X(Identifier) X(CompoundIdentifier) X(Literal) X(TypedString) X(Placeholder) X(Wildcard) \
  X(Unary) X(Binary) X(Nested) X(Tuple) X(Is) X(InList) X(InSubquery) X(InUnnest)         \
  X(Between) X(Like) X(Quantified) X(Function) X(Case) X(Cast) X(Extract) X(PositionOf)   \
  X(Substring) X(Trim) X(Overlay) X(Interval) X(Subquery) X(Exists) X(Array) X(Dict)      \
  X(Subscript) X(FieldAccess) X(JsonAccess) X(Lambda) X(Collate) X(AtTimeZone)           \
  X(Grouping) X(AdjacentStrings) X(ListComprehension) X(MethodCall) X(MatchAgainst) X(NextValue)

enum class ExprKind : uint8_t {
#define RILO_SQL_EXPR_KIND_ENUM(name) name,
  RILO_SQL_EXPR_KINDS(RILO_SQL_EXPR_KIND_ENUM)
#undef RILO_SQL_EXPR_KIND_ENUM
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
  std::string_view uescape;  // U&'...' UESCAPE '!': the escape string's body ("" when absent)
};

struct Literal : Expr {
  static constexpr ExprKind kKind = ExprKind::Literal;
  LiteralValue value;
};

// DATE '2024-01-01', TIMESTAMP '...', DATE "2024-01-01"; and a string with a charset
// introducer, _utf8mb4'abc', whose charset is the type.
struct TypedString : Expr {
  static constexpr ExprKind kKind = ExprKind::TypedString;
  const DataType* type = nullptr;
  LiteralValue value;
  bool introducer = false;
};

// ?, $1, $name, :name, @name, @@scope.name
struct Placeholder : Expr {
  static constexpr ExprKind kKind = ExprKind::Placeholder;
  std::string_view text;
};

// An expression with an optional alias: REPLACE (x + 1 AS x), PIVOT ... IN ('a' AS a).
struct AliasedExpr {
  const Expr* expr = nullptr;
  const Ident* alias = nullptr;
};

enum class StarModifierKind : uint8_t { Exclude, Except, Replace, Rename, Pattern, Apply };

// EXCLUDE (a, b), EXCEPT (a), REPLACE (a + 1 AS a), RENAME (a AS b), APPLY (sum), and the
// patterns ILIKE 'a%', LIKE 'a%', NOT LIKE 'a%', GLOB 'a*', SIMILAR TO 'a.*', ~~ 'a%'.
struct StarModifier {
  StarModifierKind modifier = StarModifierKind::Exclude;
  std::string_view pattern;  // Pattern: its operator, upper case, single spaces
  bool parenthesized = true;
  List<AliasedExpr> items;
};

// * or t.* as a function argument: count(*), COLUMNS(* EXCLUDE (a))
struct Wildcard : Expr {
  static constexpr ExprKind kKind = ExprKind::Wildcard;
  ObjectName qualifier;  // no parts for a bare *
  List<StarModifier> modifiers;
};

enum class UnaryOp : uint8_t {
  Minus, Plus, Not, BitNot,
  Bang,           // !x
  Factorial,      // x! (postfix)
  Prior,          // PRIOR x in CONNECT BY
  ConnectByRoot,  // CONNECT_BY_ROOT x
  OuterJoin,      // b.x(+), the old outer join mark (postfix)
  Abs,            // @x, @(x): the absolute value
  Unpack,         // *COLUMNS(...): the columns a star expression names, as a list
  Final,          // FINAL last(x) in MATCH_RECOGNIZE's MEASURES
  Running,        // RUNNING count(*)
  Binary,         // BINARY x (MySQL)
};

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
  Div /* DIV */, Mod /* MOD */, Xor /* XOR */, Overlaps /* OVERLAPS */,
  Assign /* := */,
  Custom,  // any other operator: Binary::op_text holds it as written (?|, <->, OPERATOR(s.+))
};

// =, <>, !=, <, >, <=, >= (and ==); not <=>.
bool is_comparison(BinaryOp op);
// The operator as written in standard form; "" for Custom, whose text is in the node.
std::string_view binary_op_text(BinaryOp op);

// A chain a + b + c is left-deep: Binary(Binary(a, b), c). Chains may be many thousands
// long, so code that follows `left` must loop, not recurse (sql::walk does).
struct Binary : Expr {
  static constexpr ExprKind kKind = ExprKind::Binary;
  BinaryOp op = BinaryOp::Eq;
  const Expr* left = nullptr;
  const Expr* right = nullptr;
  std::string_view op_text;  // BinaryOp::Custom only
};

// (expr): kept so that rules can see and strip parentheses. ClickHouse names an
// expression where it stands: (1 AS one) + one.
struct Nested : Expr {
  static constexpr ExprKind kKind = ExprKind::Nested;
  const Expr* inner = nullptr;
  const Ident* alias = nullptr;
};

// (a, b) and the empty grouping set ()
struct Tuple : Expr {
  static constexpr ExprKind kKind = ExprKind::Tuple;
  List<Expr> items;
};

enum class IsTest : uint8_t { Null, True, False, Unknown, DistinctFrom, Json, Normalized };

// x IS [NOT] NULL / TRUE / FALSE / UNKNOWN / DISTINCT FROM y / JSON [OBJECT ...] /
// [NFC] NORMALIZED
struct Is : Expr {
  static constexpr ExprKind kKind = ExprKind::Is;
  const Expr* operand = nullptr;
  IsTest test = IsTest::Null;
  bool negated = false;
  const Expr* right = nullptr;  // DISTINCT FROM only
  // JSON: the words after it (OBJECT WITH UNIQUE KEYS); NORMALIZED: the form before it
  // (NFC). Upper case, single spaces, "" when absent.
  std::string_view form;
};

// x [GLOBAL] [NOT] IN (1, 2); x IN [1, 2] is the same list. x IN y, x IN 'text',
// x IN tuple(1, 2): one item, written without parentheses (bare).
struct InList : Expr {
  static constexpr ExprKind kKind = ExprKind::InList;
  const Expr* operand = nullptr;
  bool negated = false;
  List<Expr> items;
  bool global = false;
  bool bare = false;
};

struct InSubquery : Expr {
  static constexpr ExprKind kKind = ExprKind::InSubquery;
  const Expr* operand = nullptr;
  bool negated = false;
  const Query* subquery = nullptr;
  bool global = false;
};

// x IN UNNEST(array)
struct InUnnest : Expr {
  static constexpr ExprKind kKind = ExprKind::InUnnest;
  const Expr* operand = nullptr;
  bool negated = false;
  const Expr* array = nullptr;
};

enum class BetweenKind : uint8_t { Plain, Symmetric, Asymmetric };

struct Between : Expr {
  static constexpr ExprKind kKind = ExprKind::Between;
  const Expr* operand = nullptr;
  bool negated = false;
  BetweenKind between = BetweenKind::Plain;  // BETWEEN SYMMETRIC a AND b
  const Expr* low = nullptr;
  const Expr* high = nullptr;
};

enum class LikeKind : uint8_t { Like, ILike, SimilarTo, RLike, Regexp, Glob, Match };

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

// ORDER BY d WITH FILL [FROM a] [TO b] [STEP c]
struct WithFill {
  const Expr* from = nullptr;
  const Expr* to = nullptr;
  const Expr* step = nullptr;
};

// One column of ORDER BY ... WITH FILL INTERPOLATE (x AS x + 1, y): how a filled row
// gets its value.
struct Interpolation {
  Ident column;
  const Expr* value = nullptr;  // null: the previous row's
};

struct OrderByItem {
  const Expr* expr = nullptr;
  SortDirection direction = SortDirection::None;
  NullsOrder nulls = NullsOrder::None;
  std::string_view using_operator;  // ORDER BY a USING <
  const WithFill* fill = nullptr;
};

// ORDER BY a, b DESC, or ORDER BY ALL with its own direction and nulls order.
struct OrderBy {
  Position position;
  bool all = false;
  SortDirection all_direction = SortDirection::None;
  NullsOrder all_nulls = NullsOrder::None;
  List<OrderByItem> items;
  bool siblings = false;  // ORDER SIBLINGS BY
  bool interpolate = false;  // INTERPOLATE [(...)]
  List<Interpolation> interpolations;
};

enum class ArgOperator : uint8_t {
  None, FatArrow /* => */, Assign /* := */,
  Value /* 'k' VALUE v */, KeyValue /* KEY 'k' VALUE v */, Colon /* 'k': v */,
  Labeled /* a word before the value: MODEL m, TABLE t, LANGUAGE 1033, VARIADIC a, BULK 'f' */,
};

struct FunctionArg {
  const Ident* name = nullptr;  // named argument; the label of a Labeled one
  ArgOperator op = ArgOperator::None;
  const Expr* value = nullptr;
  const Ident* alias = nullptr;  // STRUCT(1 AS a)
  const Expr* key = nullptr;     // the key of a Value, KeyValue or Colon pair
};

struct ColumnDef;

// A clause after the arguments of a call, as the SQL/JSON functions, LISTAGG and
// GROUP_CONCAT have: ABSENT ON NULL, RETURNING jsonb, DEFAULT 0 ON EMPTY (two clauses:
// DEFAULT 0 and ON EMPTY), ON OVERFLOW TRUNCATE '...' WITH COUNT, SEPARATOR ',',
// HAVING MIN y, USING utf8mb4, PASSING doc, COLUMNS (...). In a column definition the
// words may be absent before a value (OPENJSON's path: id int '$.id').
struct CallClause {
  Position position;
  std::string_view words;            // upper case, single spaces
  const Expr* value = nullptr;       // after DEFAULT, TRUNCATE, SEPARATOR, MIN, MAX, USING, PASSING, PATH
  const DataType* type = nullptr;    // after RETURNING
  bool has_columns = false;          // COLUMNS (...), or COLUMNS a ..., b ... without parentheses
  bool columns_parenthesized = true;
  List<ColumnDef> columns;
};

// A column defined by a call or an alias: a name, a type and options (clauses), as
// JSON_TABLE's COLUMNS, OPENJSON's WITH and column definition lists hold them:
//   id FOR ORDINALITY                                     options FOR ORDINALITY
//   name VARCHAR(10) PATH '$.n' DEFAULT 'x' ON EMPTY       options PATH '$.n', DEFAULT 'x', ON EMPTY
//   obj NVARCHAR(MAX) '$.obj' AS JSON                     options '$.obj', AS JSON
//   NESTED PATH '$.a[*]' COLUMNS (v INT PATH '$')         no name: options NESTED PATH '$.a[*]', COLUMNS
struct ColumnDef {
  Position position;
  const Ident* name = nullptr;
  const DataType* type = nullptr;
  List<CallClause> options;
};

enum class FrameUnits : uint8_t { Rows, Range, Groups };
enum class FrameExclude : uint8_t { None, CurrentRow, Group, Ties, NoOthers };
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
  FrameExclude exclude = FrameExclude::None;  // EXCLUDE CURRENT ROW, GROUP, TIES, NO OTHERS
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
enum class NthFrom : uint8_t { None, First, Last };  // NTH_VALUE(x, 2) FROM LAST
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
  NthFrom from = NthFrom::None;                      // f(x) FROM FIRST
  NullTreatment nulls = NullTreatment::None;         // f(x) IGNORE NULLS
  const OrderBy* within_group = nullptr;
  const OrderBy* keep = nullptr;  // KEEP (DENSE_RANK FIRST ORDER BY y)
  bool keep_last = false;         // ... DENSE_RANK LAST ...
  const Expr* filter = nullptr;
  const WindowSpec* over = nullptr;
  const Ident* over_name = nullptr;  // OVER w
  // quantile(0.5)(x): the first list is the parameters, args the second.
  bool has_parameters = false;
  List<FunctionArg> parameters;
  // STRUCT<a INT64>(1), rendered in place of the name.
  const DataType* constructor_type = nullptr;
  List<CallClause> clauses;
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

enum class CastKind : uint8_t { Cast, TryCast, SafeCast, DoubleColon, Convert /* CONVERT(x, SIGNED) */ };

struct Cast : Expr {
  static constexpr ExprKind kKind = ExprKind::Cast;
  CastKind cast = CastKind::Cast;
  const Expr* expr = nullptr;
  const DataType* type = nullptr;
  const Expr* format = nullptr;  // CAST(x AS DATE FORMAT 'YYYY-MM-DD')
};

// EXTRACT(field FROM source); EXTRACT('year' FROM d) keeps the field as a
// single-quoted Ident; EXTRACT(WEEK(MONDAY) FROM d) has an argument to the field.
struct Extract : Expr {
  static constexpr ExprKind kKind = ExprKind::Extract;
  Ident field;
  const Ident* field_argument = nullptr;
  const Expr* source = nullptr;
};

// POSITION(needle IN haystack)
struct PositionOf : Expr {
  static constexpr ExprKind kKind = ExprKind::PositionOf;
  const Expr* needle = nullptr;
  const Expr* haystack = nullptr;
};

// SUBSTRING(x FROM a FOR b), SUBSTRING(x FOR b FROM a), SUBSTRING(x SIMILAR p ESCAPE e);
// the comma form is an ordinary function call.
struct Substring : Expr {
  static constexpr ExprKind kKind = ExprKind::Substring;
  const Expr* expr = nullptr;
  const Expr* from = nullptr;
  const Expr* length = nullptr;
  bool length_first = false;  // FOR written before FROM
  const Expr* similar = nullptr;
  const Expr* escape = nullptr;  // with SIMILAR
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

// One more value and unit of an interval: the 2 MONTHS of INTERVAL 1 YEAR 2 MONTHS.
struct IntervalPart {
  const Expr* value = nullptr;
  std::string_view unit;  // as written
};

// INTERVAL '1' DAY, INTERVAL a + b DAY, INTERVAL 3 MONTH, INTERVAL '1-2' YEAR TO MONTH,
// INTERVAL '90' DAY (3), INTERVAL 1 YEAR 2 MONTHS 3 DAYS
struct Interval : Expr {
  static constexpr ExprKind kKind = ExprKind::Interval;
  const Expr* value = nullptr;
  std::string_view unit;  // as written, "" when absent
  std::string_view precision;
  std::string_view to_unit;
  std::string_view to_precision;
  List<IntervalPart> more;
};

struct Subquery : Expr {
  static constexpr ExprKind kKind = ExprKind::Subquery;
  const Query* query = nullptr;
};

struct Exists : Expr {
  static constexpr ExprKind kKind = ExprKind::Exists;
  const Query* query = nullptr;
};

// ARRAY[1, 2], [1, 2] or ARRAY<INT64>[1, 2]; MAP[keys, values]
struct Array : Expr {
  static constexpr ExprKind kKind = ExprKind::Array;
  bool keyword = false;
  bool map = false;
  List<Expr> items;
  const DataType* type = nullptr;  // ARRAY<INT64>: the whole type, ARRAY included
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

// (expr).field, a[1].field, t.1, and (expr).* (star set, field empty)
struct FieldAccess : Expr {
  static constexpr ExprKind kKind = ExprKind::FieldAccess;
  const Expr* base = nullptr;
  Ident field;
  bool star = false;
};

// Semi-structured access: value:name, metadata:"Key", raw:['key'], raw:[0]
struct JsonAccess : Expr {
  static constexpr ExprKind kKind = ExprKind::JsonAccess;
  const Expr* base = nullptr;
  Ident key;
  const Expr* index = nullptr;  // instead of the key: the bracketed form
};

enum class LambdaSyntax : uint8_t { Arrow /* x -> */, ParenArrow /* (x, y) -> */, Keyword /* LAMBDA x: */ };

struct Lambda : Expr {
  static constexpr ExprKind kKind = ExprKind::Lambda;
  LambdaSyntax syntax = LambdaSyntax::Arrow;
  std::span<const Ident> params;
  List<DataType> param_types;  // (i INT, j VARIANT) -> ...: one per parameter, or none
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

// 'a' 'b': string literals that follow each other, one value. Every part is a Literal.
struct AdjacentStrings : Expr {
  static constexpr ExprKind kKind = ExprKind::AdjacentStrings;
  List<Expr> parts;
};

// [x * 2 FOR x IN list IF x > 0]
struct ListComprehension : Expr {
  static constexpr ExprKind kKind = ExprKind::ListComprehension;
  const Expr* element = nullptr;
  std::span<const Ident> variables;  // x, or x, i
  const Expr* source = nullptr;
  const Expr* condition = nullptr;  // IF ...
};

// (expr).method(args), a[1].f(x)
struct MethodCall : Expr {
  static constexpr ExprKind kKind = ExprKind::MethodCall;
  const Expr* base = nullptr;
  const Function* call = nullptr;
};

// MATCH (a, b) AGAINST ('text' IN BOOLEAN MODE)
struct MatchAgainst : Expr {
  static constexpr ExprKind kKind = ExprKind::MatchAgainst;
  List<Expr> columns;
  const Expr* against = nullptr;
  std::string_view modifier;  // upper case, single spaces: IN BOOLEAN MODE
};

// NEXT VALUE FOR seq [OVER (ORDER BY ...)]
struct NextValue : Expr {
  static constexpr ExprKind kKind = ExprKind::NextValue;
  ObjectName sequence;
  const WindowSpec* over = nullptr;
};

// Calls f with the expression as its concrete type: one case per kind, so every kind
// is handled by whoever dispatches.
template <class F>
decltype(auto) dispatch_expr(const Expr& node, F&& f) {
  switch (node.kind) {
#define RILO_SQL_EXPR_KIND_CASE(name) \
  case ExprKind::name:                \
    return f(static_cast<const name&>(node));
    RILO_SQL_EXPR_KINDS(RILO_SQL_EXPR_KIND_CASE)
#undef RILO_SQL_EXPR_KIND_CASE
  }
  __builtin_unreachable();
}

}  // namespace sql
