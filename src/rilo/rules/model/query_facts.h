// Facts of single queries and SELECTs that several model rules read: the query list,
// the root SELECT, stars, dependency relations and the import shape.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sql/ast.h"
#include "sql/position.h"

namespace rilo {

// Pre-order: the query, the query lists of its CTEs in WITH order, then those its body
// reaches through set operations and parentheses. Subqueries inside a SELECT (derived
// tables, expression subqueries) are not part of it.
std::vector<const sql::Query*> all_queries(const sql::Query& query);

// The body when it is a plain SELECT.
const sql::Select* root_select(const sql::Query& query);

// Where the `*` of every `*` and `t.*` item stands, in list order.
std::vector<sql::Position> star_positions(const sql::Select& select);
// Those of the query's root SELECT; none without one.
std::vector<sql::Position> star_positions(const sql::Query& query);

// "__ref" or "__source" for a relation written as such a call, e.g. `__REF('x')`.
std::optional<std::string_view> dependency_name(const sql::TableFactor& relation);

// GROUP BY ALL or a non-empty GROUP BY list.
bool has_group_by(const sql::Select& select);

// A SELECT that only projects: a non-empty list that is a lone `*` or `t.*`, or only
// column references (each with or without alias); no WHERE, GROUP BY, HAVING, QUALIFY.
bool is_simple_select(const sql::Select& select);

// The SELECT reads exactly one FROM item, without joins, that is a named table without
// an argument list whose rendered name is exactly `name`.
bool reads_only_table(const sql::Select& select, std::string_view name);

// The query does nothing but read one dependency relation (`dependency_import`).
bool dependency_import(const sql::Query& query);

}  // namespace rilo
