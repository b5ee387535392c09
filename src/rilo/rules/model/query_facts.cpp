/*
 * Walks a parsed query tree to list its queries, and answers shape questions about a SELECT: where
 * its stars are, whether its lone relation is a `__ref` or `__source` call, and whether it only
 * projects. dependency_import combines root_select, single_relation, dependency_name and
 * is_simple_select to recognise a query that just reads one dependency.
 */
#include "rilo/rules/model/query_facts.h"

#include <string>

#include "sql/ascii_case.h"
#include "sql/render.h"

namespace rilo {
namespace {

// Declared ahead because it and append_body_queries call each other.
void append_queries(const sql::Query& query, std::vector<const sql::Query*>& out);

// A chain a UNION b UNION ... is left-deep and may be thousands of branches long: its
// left operands are followed in a loop, only the branches recurse.
void append_body_queries(const sql::SetExpr& body, std::vector<const sql::Query*>& out) {
  // A parenthesized body is a query of its own, so it enters the list together with its CTEs.
  if (const auto* parenthesized = sql::as<sql::ParenthesizedQuery>(&body)) {
    append_queries(*parenthesized->query, out);
    return;
  }
  // Any other body, such as a plain SELECT, adds nothing; its query is already listed.
  if (body.kind != sql::SetExprKind::SetOperation) return;
  std::vector<const sql::SetExpr*> rights;
  const sql::SetExpr* leftmost = &body;
  // For (a UNION b) UNION c the loop collects the right operands [c, b] and stops at a.
  while (const auto* operation = sql::as<sql::SetOperation>(leftmost)) {
    rights.push_back(operation->right);
    leftmost = operation->left;
  }
  append_body_queries(*leftmost, out);
  // Walking rights backwards gives a, b, c in written order. The post-decrement test handles an
  // empty list and still visits index 0.
  for (size_t i = rights.size(); i-- > 0;) append_body_queries(*rights[i], out);
}

// Recursion follows the tree, whose depth the parser bounds.
void append_queries(const sql::Query& query, std::vector<const sql::Query*>& out) {
  // The query is pushed before its CTEs, which makes the order pre-order.
  out.push_back(&query);
  if (query.with != nullptr) {
    for (const sql::Cte* cte : query.with->ctes) append_queries(*cte->query, out);
  }
  append_body_queries(*query.body, out);
}

// Every non-expression item counts as a star, whether `*` or `t.*`.
bool is_star(const sql::SelectItem& item) { return item.kind != sql::SelectItemKind::Expr; }

bool is_column_reference(const sql::SelectItem& item) {
  return item.kind == sql::SelectItemKind::Expr &&
         (sql::as<sql::Identifier>(item.expr) != nullptr ||
          sql::as<sql::CompoundIdentifier>(item.expr) != nullptr);
}

// A lone star, or column references only.
bool is_projection_list(sql::List<sql::SelectItem> items) {
  if (items.empty()) return false;
  // A star is accepted only alone; `*, a` fails the loop because a star is not a column reference.
  if (items.size() == 1 && is_star(*items.front())) return true;
  for (const sql::SelectItem* item : items) {
    if (!is_column_reference(*item)) return false;
  }
  return true;
}

// The relation of a lone FROM item without joins.
const sql::TableFactor* single_relation(const sql::Select& select) {
  // Comma-separated FROM items or any join give nullptr.
  if (select.from.size() != 1 || !select.from.front()->joins.empty()) return nullptr;
  return select.from.front()->relation;
}

}  // namespace

std::vector<const sql::Query*> all_queries(const sql::Query& query) {
  std::vector<const sql::Query*> queries;
  append_queries(query, queries);
  return queries;
}

const sql::Select* root_select(const sql::Query& query) {
  return sql::as<sql::Select>(query.body);
}

std::vector<sql::Position> star_positions(const sql::Select& select) {
  std::vector<sql::Position> positions;
  for (const sql::SelectItem* item : select.items) {
    if (is_star(*item)) positions.push_back(item->star);
  }
  return positions;
}

std::vector<sql::Position> star_positions(const sql::Query& query) {
  const sql::Select* select = root_select(query);
  return select != nullptr ? star_positions(*select) : std::vector<sql::Position>{};
}

std::optional<std::string_view> dependency_name(const sql::TableFactor& relation) {
  const auto* table = sql::as<sql::Table>(&relation);
  // has_args separates a call from a plain table that happens to be named `__ref`.
  if (table == nullptr || !table->has_args) return std::nullopt;
  const std::string name = sql::render(table->name);
  // The match is case-insensitive, so "__REF" matches too. A string literal is returned because a
  // view into the local rendered name would dangle.
  if (sql::equals_ignoring_case(name, "__ref")) return "__ref";
  if (sql::equals_ignoring_case(name, "__source")) return "__source";
  return std::nullopt;
}

bool has_group_by(const sql::Select& select) {
  // A GROUP BY node with an empty list and no ALL does not count as grouping.
  return select.group_by != nullptr && (select.group_by->all || !select.group_by->items.empty());
}

bool is_simple_select(const sql::Select& select) {
  return is_projection_list(select.items) && select.where == nullptr &&
         !has_group_by(select) && select.having == nullptr && select.qualify == nullptr;
}

bool reads_only_table(const sql::Select& select, std::string_view name) {
  const auto* table = sql::as<sql::Table>(single_relation(select));
  // Unlike dependency_name, this comparison is exact and case-sensitive.
  return table != nullptr && !table->has_args && sql::render(table->name) == name;
}

bool dependency_import(const sql::Query& query) {
  const sql::Select* select = root_select(query);
  // Any WITH, ORDER BY, LIMIT or LIMIT ALL rules out an import.
  if (select == nullptr || query.with != nullptr || query.order_by != nullptr ||
      query.limit != nullptr || query.limit_all) {
    return false;
  }
  const sql::TableFactor* relation = single_relation(*select);
  return relation != nullptr && dependency_name(*relation).has_value() &&
         is_simple_select(*select);
}

}  // namespace rilo
