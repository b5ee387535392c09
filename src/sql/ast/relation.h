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
  X(Table) X(Derived) X(NestedJoin) X(Unnest) X(Pivot) X(Unpivot) X(ArrayJoinItems) X(MatchRecognize)

enum class TableFactorKind : uint8_t {
#define RILO_SQL_TABLE_FACTOR_KIND_ENUM(name) name,
  RILO_SQL_TABLE_FACTOR_KINDS(RILO_SQL_TABLE_FACTOR_KIND_ENUM)
#undef RILO_SQL_TABLE_FACTOR_KIND_ENUM
};

struct TableFactor {
  TableFactorKind kind;
  Position position;
};

struct TableAlias {
  Ident name;
  std::span<const Ident> columns;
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
// single spaces, then an argument list, then a value:
//   WITH (NOLOCK)               words "WITH", args NOLOCK
//   FORCE INDEX (i)             words "FORCE INDEX", args i
//   AT (TIMESTAMP => t)         words "AT", args TIMESTAMP => t
//   FOR SYSTEM_TIME AS OF t     words "FOR SYSTEM_TIME AS OF", value t
//   VERSION AS OF 3             words "VERSION AS OF", value 3
struct TableClause {
  Position position;
  std::string_view words;
  bool has_args = false;
  List<FunctionArg> args;
  const Expr* value = nullptr;
  bool after_alias = false;  // t AS x WITH (NOLOCK) rather than t WITH (NOLOCK) AS x
};

// A named relation: orders, raw.orders, or with an argument list, __ref('x').
struct Table : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Table;
  bool lateral = false;
  ObjectName name;  // the position of the table is that of its first part
  bool has_args = false;  // name(...) was written, even with no arguments
  List<FunctionArg> args;
  bool with_ordinality = false;
  const TableAlias* alias = nullptr;
  const TableSample* sample = nullptr;
  List<TableClause> clauses;
  bool final = false;  // t FINAL
};

// ( query ); FROM VALUES (1, 2) t (a, b) is one too, and renders with parentheses.
struct Derived : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::Derived;
  bool lateral = false;
  const Query* subquery = nullptr;
  const TableAlias* alias = nullptr;
  const TableSample* sample = nullptr;
};

// (a JOIN b ON ...) [AS x]
struct NestedJoin : TableFactor {
  static constexpr TableFactorKind kKind = TableFactorKind::NestedJoin;
  const TableWithJoins* inner = nullptr;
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

enum class JoinOperator : uint8_t {
  Join, Inner, Left, LeftOuter, Right, RightOuter, Full, FullOuter, Cross,
  Semi, Anti, LeftSemi, RightSemi, LeftAnti, RightAnti, Asof, AsofLeft, Positional,
  StraightJoin, CrossApply, OuterApply,
  ArrayJoin, LeftArrayJoin,  // the relation is an ArrayJoinItems
};

enum class JoinConstraint : uint8_t { None, On, Using, Natural };

// ANY LEFT JOIN, ALL INNER JOIN: the row strictness of a join, beside its operator.
enum class JoinStrictness : uint8_t { None, Any, All };

struct Join {
  Position position;  // first token of the join operator
  JoinOperator op = JoinOperator::Join;
  const TableFactor* relation = nullptr;
  JoinConstraint constraint = JoinConstraint::None;
  const Expr* on = nullptr;
  std::span<const Ident> using_columns;
  bool global = false;  // GLOBAL JOIN
  JoinStrictness strictness = JoinStrictness::None;
  bool directed = false;  // INNER DIRECTED JOIN
  const Expr* match_condition = nullptr;  // ASOF JOIN t MATCH_CONDITION (a >= b)
  bool using_parenthesized = true;  // USING a, b
};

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
