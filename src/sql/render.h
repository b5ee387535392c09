// Renders trees back to SQL text in one standard form: keywords in upper case, single
// spaces, ", " between list items, calls without spaces before or inside their
// parentheses (count(*), __ref('x')), names, function and type names as written,
// identifiers with their own quotes, and string literals in their own quoting with
// their escapes as written. Parsing the rendered text and rendering it again gives the
// same text.
#pragma once

#include <string>

#include "sql/ast.h"
#include "sql/parse.h"

namespace sql {

// Appends to out.
void render(const Query& query, std::string& out);
void render(const SetExpr& body, std::string& out);
void render(const Expr& expr, std::string& out);
void render(const ObjectName& name, std::string& out);
void render(const DataType& type, std::string& out);
void render(const TableFactor& relation, std::string& out);

// The queries of a parse result, each rendered, separated by ";\n"; statements that are
// not queries are left out.
std::string render_queries(const ParseResult& parsed);

template <class Node>
std::string render(const Node& node) {
  std::string out;
  out.reserve(64);
  render(node, out);
  return out;
}

}  // namespace sql
