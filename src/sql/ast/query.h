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

// SEARCH { DEPTH | BREADTH } FIRST BY a, b SET ordercol
struct CteSearch {
  bool breadth = false;
  std::span<const Ident> by;
  Ident set;
};

// CYCLE a, b SET is_cycle [TO x DEFAULT y] USING path
struct CteCycle {
  std::span<const Ident> columns;
  Ident set;
  const Expr* to = nullptr;
  const Expr* default_value = nullptr;
  Ident using_path;
};

struct Cte {
  Ident name;  // its position is the CTE's position
  std::span<const Ident> columns;
  Materialization materialization = Materialization::Default;
  const Query* query = nullptr;  // never null
  const CteSearch* search = nullptr;
  const CteCycle* cycle = nullptr;
};

// WITH 1 AS x: a named expression among the CTEs (not a CTE: it has no query).
struct WithExpr {
  Position position;
  const Expr* expr = nullptr;
  Ident name;
  size_t index = 0;  // how many CTEs come before it
};

struct With {
  Position position;
  bool recursive = false;
  List<Cte> ctes;
  List<WithExpr> expressions;
};

enum class OffsetRows : uint8_t { None, Row, Rows };
enum class FetchEnd : uint8_t { None, Only, WithTies };

// FETCH [FIRST | NEXT] [n] [PERCENT] [ROW | ROWS] [ONLY | WITH TIES]: the standard form,
// and the bare ones (FETCH n, FETCH FIRST n, FETCH n ROW) that some dialects take.
struct Fetch {
  bool next = false;
  bool bare = false;  // neither FIRST nor NEXT
  const Expr* quantity = nullptr;
  bool percent = false;
  OffsetRows rows = OffsetRows::None;
  FetchEnd end = FetchEnd::None;
};

// LIMIT n [OFFSET m] BY a, b
struct LimitBy {
  const Expr* limit = nullptr;
  const Expr* offset = nullptr;
  List<Expr> by;
};

// A clause at the end of a query kept as written: FOR UPDATE OF t NOWAIT, FOR XML
// PATH(''), LOCK IN SHARE MODE, OPTION (RECOMPILE).
struct QueryClause {
  Position position;
  std::string_view text;
};

// SELECT ... INTO [TEMPORARY] [TABLE] name, INTO @a, @b, INTO OUTFILE 'f' [options],
// INTO DUMPFILE 'f': before FROM (on the Select) or at the end of the query (on the Query).
struct SelectInto {
  Position position;
  std::string_view words;  // TEMPORARY, UNLOGGED TABLE, OUTFILE, DUMPFILE: upper case, "" when absent
  List<Expr> targets;
  // OUTFILE's export options as written: FIELDS TERMINATED BY ',' LINES ..., COMPRESSION 'gzip'
  std::string_view options;
};

struct PipeOperator;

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
  // LIMIT 5, 10: the offset first, then the count (limit holds 10, offset 5).
  bool limit_comma = false;
  bool limit_with_ties = false;  // LIMIT 5 WITH TIES
  SampleUnit limit_percent = SampleUnit::None;  // LIMIT 10% or LIMIT 10 PERCENT
  List<Expr> cluster_by;
  List<Expr> distribute_by;
  const OrderBy* sort_by = nullptr;
  const LimitBy* limit_by = nullptr;  // before LIMIT
  List<Expr> settings;                // SETTINGS a = 1, b = 2
  const Ident* format = nullptr;      // FORMAT JSONEachRow
  const SelectInto* into = nullptr;   // ... LIMIT 1 INTO @v, INTO OUTFILE 'file'
  List<QueryClause> clauses;
  // FROM t |> WHERE a |> SELECT b: the operators after the rest of the query, in order.
  List<PipeOperator> pipes;
};

enum class SetExprKind : uint8_t { Select, SetOperation, Parenthesized, Values, PivotStatement, Dml };

struct SetExpr {
  SetExprKind kind;
  Position position;
};

enum class SelectQuantifier : uint8_t { None, All, Distinct, DistinctOn, DistinctRow };

enum class SelectItemKind : uint8_t { Expr, Wildcard, QualifiedWildcard };

struct SelectItem {
  SelectItemKind kind = SelectItemKind::Expr;
  Position position;                 // first token of the item
  const Expr* expr = nullptr;        // Expr items
  const Ident* alias = nullptr;      // Expr items
  ObjectName qualifier;              // QualifiedWildcard: the t of t.*
  Position star;                     // wildcards: where the * stands
  List<StarModifier> modifiers;      // wildcards, and (x).* and x[0].* items
};

struct GroupBy {
  Position position;
  bool all = false;  // GROUP BY ALL
  List<Expr> items;  // may hold Grouping nodes (ROLLUP, CUBE, GROUPING SETS)
  bool with_rollup = false;  // GROUP BY a WITH ROLLUP
  bool with_cube = false;
  bool with_totals = false;
};

// TOP 10, TOP (10) PERCENT WITH TIES
struct Top {
  const Expr* quantity = nullptr;
  bool parenthesized = false;
  bool percent = false;
  bool with_ties = false;
};

enum class SelectAs : uint8_t { None, Struct, Value };

// SELECT TRANSFORM (a, b) [ROW FORMAT ...] USING 'script' [AS (x, y)] [ROW FORMAT ...]:
// the rows go through a script instead of a select list (Hive, Spark). The row formats
// are kept as written.
struct Transform {
  Position position;
  List<Expr> inputs;
  std::string_view input_format;
  const Expr* script = nullptr;
  bool has_columns = false;
  bool columns_parenthesized = true;
  List<ColumnDef> columns;
  std::string_view output_format;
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
  // MySQL's HIGH_PRIORITY, STRAIGHT_JOIN, SQL_NO_CACHE, ...: upper case, "" when absent
  std::string_view modifiers;
  const Top* top = nullptr;
  SelectAs select_as = SelectAs::None;  // SELECT AS STRUCT
  const Transform* transform = nullptr;  // instead of items
  const SelectInto* into = nullptr;
  const Expr* prewhere = nullptr;
  List<LateralView> lateral_views;  // after the FROM items
  const Expr* start_with = nullptr;  // START WITH ... CONNECT BY ...
  const Expr* connect_by = nullptr;
  bool connect_by_nocycle = false;
  bool start_with_first = true;  // START WITH written before CONNECT BY
  // FROM t SELECT a, or a bare FROM t (no items): written FROM first.
  bool from_first = false;
};

enum class SetOperator : uint8_t { Union, Except, Intersect, Minus };
enum class SetQuantifier : uint8_t { None, All, Distinct, ByName, AllByName, DistinctByName };
enum class SetSide : uint8_t { None, Inner, Full, Left };
enum class SetCorresponding : uint8_t { None, Corresponding, Strict };

// What a set operator may say besides its quantifier: which rows of unmatched columns it
// keeps (LEFT OUTER UNION ALL BY NAME) and the columns it matches by name
// (BY NAME ON (a, b), CORRESPONDING BY (a, b)).
struct SetOperatorForm {
  SetSide side = SetSide::None;
  bool outer = false;
  SetCorresponding corresponding = SetCorresponding::None;
  bool has_columns = false;  // ON (...) or BY (...) was written
  std::span<const Ident> columns;
};

struct SetOperation : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::SetOperation;
  SetOperator op = SetOperator::Union;
  SetQuantifier quantifier = SetQuantifier::None;
  SetOperatorForm form;
  const SetExpr* left = nullptr;
  const SetExpr* right = nullptr;
};

// ( query ): a full query, which may have its own WITH, ORDER BY and LIMIT. As a branch
// of a set operation it may carry an alias: (SELECT 1) AS a UNION ALL (SELECT 2) AS b.
struct ParenthesizedQuery : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::Parenthesized;
  const Query* query = nullptr;
  const Ident* alias = nullptr;
};

struct ValuesRow {
  Position position;
  List<Expr> items;
};

// VALUES (1, 2), (3, 4); VALUES 1, 2 and VALUES ROW(1, 2) have the same rows. As a
// whole query it may name itself and its columns: VALUES (1, 2) AS t (a, b).
struct Values : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::Values;
  List<ValuesRow> rows;
  const TableAlias* alias = nullptr;
};

// The pivot statements: PIVOT t ON k USING sum(v) GROUP BY g, and
// UNPIVOT t ON a, b INTO NAME k VALUE v. They stand where a SELECT may.
struct PivotStatement : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::PivotStatement;
  bool unpivot = false;
  const TableFactor* source = nullptr;
  List<Expr> on;                  // PIVOT ... ON year IN (2000, 2010), UNPIVOT ... ON a, b
  List<AliasedExpr> using_values; // PIVOT ... USING sum(v) AS total
  List<Expr> group_by;            // PIVOT ... GROUP BY g
  Ident name_column;              // UNPIVOT ... INTO NAME k
  std::span<const Ident> value_columns;  // UNPIVOT ... VALUE v
};

enum class DmlKind : uint8_t { Insert, Update, Delete };

// ON CONFLICT (a) DO UPDATE SET b = 1 WHERE c, ON CONFLICT DO NOTHING, ON DUPLICATE KEY
// UPDATE b = 1: the words before and after the conflict's columns, kept in upper case.
struct OnConflict {
  Position position;
  std::string_view words;    // ON CONFLICT, ON CONFLICT ON CONSTRAINT C, ON DUPLICATE KEY UPDATE
  std::span<const Ident> columns;
  std::string_view action;   // DO NOTHING, DO UPDATE SET; "" for MySQL's form
  List<Expr> assignments;
  const Expr* where = nullptr;
};

// INSERT, UPDATE or DELETE inside a CTE or a derived table, whose rows the query reads
// through RETURNING or T-SQL's OUTPUT: WITH t AS (INSERT ... RETURNING *), FROM (DELETE
// ... OUTPUT deleted.*) AS d. It stands where a query's body does, so that a CTE holding
// one is a query like any other.
struct Dml : SetExpr {
  static constexpr SetExprKind kKind = SetExprKind::Dml;
  DmlKind dml = DmlKind::Insert;
  std::string_view words;  // INSERT INTO, INSERT OVERWRITE TABLE, UPDATE, DELETE FROM: upper case
  const Table* target = nullptr;  // with its alias
  std::span<const Ident> columns;  // INSERT INTO t (a, b)
  List<SelectItem> output;         // OUTPUT inserted.*, deleted.a
  const SelectInto* output_into = nullptr;  // OUTPUT ... INTO @t
  const Query* source = nullptr;   // INSERT ... VALUES or SELECT
  bool default_values = false;     // INSERT ... DEFAULT VALUES
  List<Expr> assignments;          // UPDATE ... SET a = 1, each a comparison
  List<TableWithJoins> from;       // UPDATE ... FROM, DELETE ... USING or FROM
  bool from_using = false;         // DELETE ... USING
  const Expr* where = nullptr;
  const OnConflict* conflict = nullptr;
  List<SelectItem> returning;
};

enum class PipeKind : uint8_t {
  Select, Extend, Set, Drop, Rename, As, Where, Aggregate, OrderBy, Limit, Join, SetOperation,
  Call, Distinct, Pivot, Unpivot, TableSample,
};

// One |> operator of a pipe query. Which fields are set depends on the kind:
//   SELECT, EXTEND: items        SET: items (each a = expr)     DROP: names
//   RENAME: items (a AS b)       AS: alias                       WHERE: expr
//   AGGREGATE: items, group_by   ORDER BY: order_by              LIMIT: limit, offset
//   JOIN: join                   UNION ...: set_op, queries      CALL: expr, alias
//   PIVOT, UNPIVOT: factor (its source is null)                  TABLESAMPLE: sample
struct PipeOperator {
  Position position;  // the |>
  PipeKind kind = PipeKind::Where;
  List<SelectItem> items;
  std::span<const Ident> names;
  const Expr* expr = nullptr;
  const Ident* alias = nullptr;
  const GroupBy* group_by = nullptr;
  const OrderBy* order_by = nullptr;
  const Expr* limit = nullptr;
  const Expr* offset = nullptr;
  const Join* join = nullptr;
  SetOperator set_op = SetOperator::Union;
  SetQuantifier set_quantifier = SetQuantifier::None;
  SetOperatorForm set_form;
  List<Query> queries;
  const TableFactor* factor = nullptr;
  const TableSample* sample = nullptr;
};

}  // namespace sql
