// Queries: WITH, the body (a set expression), ORDER BY and LIMIT / OFFSET / FETCH.
#pragma once

#include <cstdint>
#include <span>

#include "sql/ast/expr.h"
#include "sql/ast/list.h"
#include "sql/ast/names.h"
#include "sql/ast/relation.h"
#include "sql/position.h"

namespace sql {

struct SetExpr;

enum class Materialization : uint8_t { Default, Materialized, NotMaterialized };

struct Cte {
  Ident name;  // its position is the CTE's position
  std::span<const Ident> columns;
  Materialization materialization = Materialization::Default;
  const Query* query = nullptr;
};

struct With {
  Position position;
  bool recursive = false;
  List<Cte> ctes;
};

enum class OffsetRows : uint8_t { None, Row, Rows };

// FETCH { FIRST | NEXT } [n] [PERCENT] { ROW | ROWS } { ONLY | WITH TIES }
struct Fetch {
  bool next = false;
  const Expr* quantity = nullptr;
  bool percent = false;
  bool row = false;  // ROW rather than ROWS
  bool with_ties = false;
};

struct Query {
  Position position;
  const With* with = nullptr;
  const SetExpr* body = nullptr;
  const OrderBy* order_by = nullptr;
  const Expr* limit = nullptr;
  bool limit_all = false;  // LIMIT ALL
  const Expr* offset = nullptr;
  OffsetRows offset_rows = OffsetRows::None;
  const Fetch* fetch = nullptr;
};

enum class SetExprKind : uint8_t { Select, SetOperation, Parenthesized, Values };

struct SetExpr {
  SetExprKind kind;
  Position position;
};

enum class SelectQuantifier : uint8_t { None, All, Distinct, DistinctOn };

enum class StarModifierKind : uint8_t { Exclude, Except, Replace, Rename };

// EXCLUDE (a, b), EXCEPT (a), REPLACE (a + 1 AS a), RENAME (a AS b)
struct StarModifier {
  StarModifierKind modifier = StarModifierKind::Exclude;
  bool parenthesized = true;
  List<AliasedExpr> items;
};

enum class SelectItemKind : uint8_t { Expr, Wildcard, QualifiedWildcard };

struct SelectItem {
  SelectItemKind kind = SelectItemKind::Expr;
  Position position;                 // first token of the item
  const Expr* expr = nullptr;        // Expr items
  const Ident* alias = nullptr;      // Expr items
  ObjectName qualifier;              // QualifiedWildcard: the t of t.*
  Position star;                     // wildcards: where the * stands
  List<StarModifier> modifiers;      // wildcards
};

struct GroupBy {
  Position position;
  bool all = false;  // GROUP BY ALL
  List<Expr> items;  // may hold Grouping nodes (ROLLUP, CUBE, GROUPING SETS)
};

struct NamedWindow {
  Ident name;
  const WindowSpec* definition = nullptr;  // WINDOW w AS (...)
  const Ident* reference = nullptr;  // WINDOW w AS other
};

struct Select : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::Select;
  // SetExpr::position is the SELECT keyword.
  SelectQuantifier quantifier = SelectQuantifier::None;
  List<Expr> distinct_on;
  List<SelectItem> items;
  List<TableWithJoins> from;
  const Expr* where = nullptr;
  const GroupBy* group_by = nullptr;
  const Expr* having = nullptr;
  List<NamedWindow> windows;
  const Expr* qualify = nullptr;
};

enum class SetOperator : uint8_t { Union, Except, Intersect, Minus };
enum class SetQuantifier : uint8_t { None, All, Distinct, ByName, AllByName, DistinctByName };

struct SetOperation : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::SetOperation;
  SetOperator op = SetOperator::Union;
  SetQuantifier quantifier = SetQuantifier::None;
  const SetExpr* left = nullptr;
  const SetExpr* right = nullptr;
};

// ( query ): a full query, which may have its own WITH, ORDER BY and LIMIT.
struct ParenthesizedQuery : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::Parenthesized;
  const Query* query = nullptr;
};

struct ValuesRow {
  Position position;
  List<Expr> items;
};

struct Values : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::Values;
  List<ValuesRow> rows;
};

}  // namespace sql
