// FROM items: table factors and their joins.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sql/ast/expr.h"
#include "sql/ast/list.h"
#include "sql/ast/names.h"
#include "sql/position.h"

namespace sql {

struct Query;
struct TableWithJoins;

// Every kind of FROM item, each named like the node type that holds it (see
// RILO_SQL_EXPR_KINDS).
#define RILO_SQL_TABLE_FACTOR_KINDS(X) \
  X(Table) X(Derived) X(NestedJoin) X(Unnest) X(Pivot) X(Unpivot) X(ArrayJoinItems) X(MatchRecognize) \
  X(TableFunction)

enum class TableFactorKind : uint8_t {
#define RILO_SQL_TABLE_FACTOR_KIND_ENUM(name) name,
  RILO_SQL_TABLE_FACTOR_KINDS(RILO_SQL_TABLE_FACTOR_KIND_ENUM)
#undef RILO_SQL_TABLE_FACTOR_KIND_ENUM
};

struct TableFactor {
  TableFactorKind kind;
  Position position;
};

// AS t, AS t (a, b), AS t (a text, b int), and without a name, AS (a, b).
struct TableAlias {
  Ident name;  // "" when only columns were written
  std::span<const Ident> columns;
  List<ColumnDef> column_defs;  // instead of columns, when they have types
};

enum class SampleSyntax : uint8_t { Tablesample, Sample, UsingSample };
enum class SampleUnit : uint8_t { None, Percent, PercentSign, Rows };
enum class SeedSyntax : uint8_t { None, Repeatable, Seed };

// TABLESAMPLE BERNOULLI (10), SAMPLE (10 ROWS), USING SAMPLE 10% (bernoulli),
// TABLESAMPLE (BUCKET 1 OUT OF 4 ON id), SAMPLE 1/10 OFFSET 1/2 ...
struct TableSample {
  SampleSyntax syntax = SampleSyntax::Tablesample;
  std::string_view method;  // as written, "" when absent
  bool method_after = false;  // USING SAMPLE 10% (bernoulli)
  const Expr* quantity = nullptr;
  bool parenthesized = true;
  SampleUnit unit = SampleUnit::None;
  SeedSyntax seed_syntax = SeedSyntax::None;
  const Expr* seed = nullptr;
  bool before_alias = false;  // t SAMPLE (10) AS x rather than t AS x SAMPLE (10)
  bool bucket = false;  // BUCKET quantity OUT OF bucket_total [ON bucket_on]
  const Expr* bucket_total = nullptr;
  const Expr* bucket_on = nullptr;
  const Expr* offset = nullptr;  // SAMPLE 1/10 OFFSET 1/2
};

// What may follow a table name: hints and time travel. The words in upper case with
// single spaces, then an argument list, then a value and an upper bound:
//   WITH (NOLOCK)                    words "WITH", args NOLOCK
//   FORCE INDEX (i)                  words "FORCE INDEX", args i
//   AT (TIMESTAMP => t)              words "AT", args TIMESTAMP => t
//   FOR SYSTEM_TIME AS OF t          words "FOR SYSTEM_TIME AS OF", value t
//   VERSION AS OF 3                  words "VERSION AS OF", value 3
//   FOR SYSTEM_TIME BETWEEN a AND b  words "FOR SYSTEM_TIME BETWEEN", value a, upper "AND" b
//   FOR SYSTEM_TIME CONTAINED IN (a, b)  words "FOR SYSTEM_TIME CONTAINED IN", args a, b
struct TableClause {
  Position position;
  std::string_view words;
  bool has_args = false;
  List<FunctionArg> args;
  const Expr* value = nullptr;
  std::string_view upper_word;  // AND or TO, "" when absent
  const Expr* upper = nullptr;
  // OPENJSON(...) WITH (id INT '$.id', ...): words "WITH", the columns of its result.
  bool has_columns = false;
  List<ColumnDef> columns;
  bool after_alias = false;  // t AS x WITH (NOLOCK) rather than t WITH (NOLOCK) AS x
};

// A named relation: orders, raw.orders, or with an argument list, __ref('x').
struct Table : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Table;
  bool lateral = false;
  ObjectName name;  // the position of the table is that of its first part
  bool has_args = false;  // name(...) was written, even with no arguments
  List<FunctionArg> args;
  List<CallClause> arg_clauses;  // after the arguments: JSON_TABLE(d, '$[*]' COLUMNS (...))
  bool with_ordinality = false;
  const TableAlias* alias = nullptr;
  const TableSample* sample = nullptr;
  List<TableClause> clauses;
  bool final = false;  // t FINAL
  bool with_offset = false;  // t.arr AS x WITH OFFSET [AS o]
  const Ident* offset_alias = nullptr;
};

// ( query ); FROM VALUES (1, 2) t (a, b) is one too, and renders with parentheses.
struct Derived : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Derived;
  bool lateral = false;
  const Query* subquery = nullptr;
  const TableAlias* alias = nullptr;
  const TableSample* sample = nullptr;
};

// LATERAL VIEW [OUTER] explode(x) t AS a, b: after the FROM items of a SELECT or of a
// parenthesized join group.
struct LateralView {
  Position position;
  bool outer = false;
  const Expr* function = nullptr;
  const Ident* table_alias = nullptr;
  std::span<const Ident> columns;
};

// (a JOIN b ON ...), (a, b), (t LATERAL VIEW explode(x) v) [AS x]. A join that takes its
// constraint after further joins (a JOIN b JOIN c ON b.k = c.k ON a.k = b.k) holds
// them in one of these too: a JOIN (b JOIN c ON b.k = c.k) ON a.k = b.k.
struct NestedJoin : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::NestedJoin;
  List<TableWithJoins> items;
  List<LateralView> lateral_views;
  const TableAlias* alias = nullptr;
};

// UNNEST(a, b) [WITH ORDINALITY] [AS x] [WITH OFFSET [AS o]]
struct Unnest : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Unnest;
  bool lateral = false;
  List<Expr> arrays;
  bool with_ordinality = false;
  const TableAlias* alias = nullptr;
  bool with_offset = false;
  const Ident* offset_alias = nullptr;
};

// source PIVOT (agg [AS a], ... FOR column IN (v [AS a], ... | ANY | subquery)) [AS x]
struct Pivot : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Pivot;
  const TableFactor* source = nullptr;
  List<AliasedExpr> aggregates;
  const Expr* column = nullptr;
  List<AliasedExpr> values;
  bool any = false;
  const Query* values_query = nullptr;
  const TableAlias* alias = nullptr;
  const OrderBy* any_order_by = nullptr;    // IN (ANY ORDER BY k)
  const Expr* default_on_null = nullptr;    // DEFAULT ON NULL (0)
};

enum class UnpivotNulls : uint8_t { None, Include, Exclude };

// source UNPIVOT [INCLUDE | EXCLUDE NULLS] (value FOR name IN (a, b)) [AS x]
struct Unpivot : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Unpivot;
  const TableFactor* source = nullptr;
  UnpivotNulls nulls = UnpivotNulls::None;
  std::span<const Ident> value_columns;  // more than one, or parenthesized: (v1, v2)
  bool value_parenthesized = false;
  Ident name_column;
  List<AliasedExpr> columns;
  const TableAlias* alias = nullptr;
};

// A call with a syntax of its own in FROM: SUBSTRING('abc' FROM 2), TRIM(BOTH FROM x).
// Calls of the ordinary form are Tables with arguments.
struct TableFunction : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::TableFunction;
  bool lateral = false;
  const Expr* call = nullptr;
  const TableAlias* alias = nullptr;
};

// ARRAY JOIN a AS x, b AS y: the arrays that the join unfolds.
struct ArrayJoinItems : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::ArrayJoinItems;
  List<AliasedExpr> items;
};

// source MATCH_RECOGNIZE (PARTITION BY ... ORDER BY ... MEASURES ... ONE ROW PER MATCH
// AFTER MATCH SKIP ... PATTERN (...) SUBSET ... DEFINE ...) [AS x]. The row pattern and
// the word clauses are kept as written.
struct MatchRecognize : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::MatchRecognize;
  const TableFactor* source = nullptr;
  List<Expr> partition_by;
  const OrderBy* order_by = nullptr;
  List<AliasedExpr> measures;
  std::string_view rows_per_match;  // ONE ROW PER MATCH, ALL ROWS PER MATCH ...
  std::string_view after_match;     // AFTER MATCH SKIP PAST LAST ROW ...
  std::string_view pattern;         // between the parentheses of PATTERN
  std::string_view subset;          // after SUBSET
  List<AliasedExpr> defines;        // the alias is the pattern variable: DEFINE a AS x > 0
  const TableAlias* alias = nullptr;
};

// The words of a join operator, read in any order (ClickHouse and DuckDB each allow
// several) and rendered in one: [GLOBAL | LOCAL] [NATURAL] [ASOF] kind [OUTER]
// [strictness] [ARRAY] [hint] JOIN.
enum class JoinKind : uint8_t {
  Plain,  // JOIN alone
  Inner, Left, Right, Full, Cross, Positional, Paste,
  Straight,                // STRAIGHT_JOIN
  CrossApply, OuterApply,  // CROSS APPLY, OUTER APPLY
};

// ANY LEFT JOIN, LEFT SEMI JOIN: how rows of the two sides pair up.
enum class JoinStrictness : uint8_t { None, Any, All, Semi, Anti };

enum class JoinLocality : uint8_t { None, Global, Local };

enum class JoinConstraint : uint8_t { None, On, Using, Natural };

struct Join {
  Position position;  // first token of the join operator
  JoinKind kind = JoinKind::Plain;
  bool outer = false;
  JoinStrictness strictness = JoinStrictness::None;
  bool asof = false;  // ASOF JOIN, ASOF LEFT JOIN, ASOF SEMI JOIN: the nearest match in order
  JoinLocality locality = JoinLocality::None;
  bool array = false;     // [LEFT] ARRAY JOIN: the relation is an ArrayJoinItems
  std::string_view hint;  // INNER HASH JOIN, INNER DIRECTED JOIN: upper case, "" when absent
  const TableFactor* relation = nullptr;
  JoinConstraint constraint = JoinConstraint::None;
  const Expr* on = nullptr;
  std::span<const Ident> using_columns;
  const Expr* match_condition = nullptr;  // ASOF JOIN t MATCH_CONDITION (a >= b)
  bool using_parenthesized = true;  // USING a, b
};

// Joins of these kinds take no ON or USING.
bool takes_no_constraint(const Join& join);

struct TableWithJoins {
  const TableFactor* relation = nullptr;
  List<Join> joins;
};

template <class F>
decltype(auto) dispatch_table_factor(const TableFactor& node, F&& f) {
  switch (node.kind) {
#define RILO_SQL_TABLE_FACTOR_KIND_CASE(name) \
  case TableFactorKind::name:                 \
    return f(static_cast<const name&>(node));
    RILO_SQL_TABLE_FACTOR_KINDS(RILO_SQL_TABLE_FACTOR_KIND_CASE)
#undef RILO_SQL_TABLE_FACTOR_KIND_CASE
  }
  __builtin_unreachable();
}

}  // namespace sql
