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

enum class TableFactorKind : uint8_t { Table, Derived, NestedJoin, Unnest, Pivot, Unpivot };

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

// TABLESAMPLE BERNOULLI (10), SAMPLE (10 ROWS), USING SAMPLE 10% (bernoulli) ...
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
};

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

enum class JoinOperator : uint8_t {
  Join, Inner, Left, LeftOuter, Right, RightOuter, Full, FullOuter, Cross,
  Semi, Anti, LeftSemi, RightSemi, LeftAnti, RightAnti, Asof, AsofLeft, Positional,
  StraightJoin, CrossApply, OuterApply,
};

enum class JoinConstraint : uint8_t { None, On, Using, Natural };

struct Join {
  Position position;  // first token of the join operator
  JoinOperator op = JoinOperator::Join;
  const TableFactor* relation = nullptr;
  JoinConstraint constraint = JoinConstraint::None;
  const Expr* on = nullptr;
  std::span<const Ident> using_columns;
};

struct TableWithJoins {
  const TableFactor* relation = nullptr;
  List<Join> joins;
};

}  // namespace sql
