/*
 * Each render overload builds a Renderer over the caller's string and appends the SQL for one
 * node, so output accumulates and the string is never cleared. render_queries renders every query
 * statement of a parse result into a single string.
 */
#include "sql/render.h"

#include "sql/render/renderer.h"

namespace sql {

void render(const Query& query, std::string& out) { detail::Renderer(out).query(query); }
void render(const SetExpr& body, std::string& out) { detail::Renderer(out).set_expr(body); }
void render(const Expr& expr, std::string& out) { detail::Renderer(out).expr(expr); }
void render(const ObjectName& name, std::string& out) { detail::Renderer(out).object_name(name); }
void render(const DataType& type, std::string& out) { detail::Renderer(out).data_type(type); }
void render(const TableFactor& relation, std::string& out) { detail::Renderer(out).table_factor(relation); }

// Only Query statements are rendered; the others are skipped. The separator ";\n" goes between
// queries, never after the last one, and the result is empty when there are none.
std::string render_queries(const ParseResult& parsed) {
  std::string out;
  for (const Statement& statement : parsed.statements()) {
    if (statement.kind != StatementKind::Query) continue;
    if (!out.empty()) out += ";\n";
    render(*statement.query, out);
  }
  return out;
}

}  // namespace sql
