// Parsing SQL text into statements, with one dialect-neutral grammar.
//
//   auto parsed = sql::parse(text);
//   if (!parsed) report(parsed.error().text());
//   for (const sql::Statement& statement : parsed->statements()) ...
//
// Depth guarantee: a tree that parses has at most kMaxDepth expressions, queries, set
// expressions, table factors and data types nested on any path from its root, and at
// most four other nodes (clauses, items, joins, window definitions) between two of
// them. Deeper input (a hundred thousand parentheses, a long a + b + ... chain, deeply
// nested subqueries) is a parse error, never a stack overflow. In an optimized build,
// parsing, rendering and walking the deepest such trees take less than 256 KB of stack
// (tests run them in a 1 MB thread), so a recursive walk with frames of a few hundred
// bytes per node stays well within 1 MB as well.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "sql/arena.h"
#include "sql/ast.h"
#include "sql/error.h"
#include "sql/position.h"

namespace sql {

inline constexpr int kMaxDepth = 500;

enum class StatementKind : uint8_t {
  Query,  // SELECT, VALUES, a set operation or a parenthesized query, with or without WITH
  Other,  // INSERT, CREATE, ...: recognised and skipped up to the next top-level ';'
};

struct Statement {
  StatementKind kind = StatementKind::Other;
  Position position;
  std::string_view text;         // the statement's source text, without the ';'
  const Query* query = nullptr;  // Query statements only
};

// The statements of a text and the arena that holds their trees. Names and literal texts
// in the trees are views into the parsed text, which must outlive the result.
class ParseResult {
 public:
  ParseResult(std::unique_ptr<Arena> arena, std::vector<Statement> statements)
      : arena_(std::move(arena)), statements_(std::move(statements)) {}

  std::span<const Statement> statements() const { return statements_; }

 private:
  std::unique_ptr<Arena> arena_;
  std::vector<Statement> statements_;
};

// Statements are separated by ';'; empty statements are skipped, so "" and ";" give none.
std::expected<ParseResult, ParseError> parse(std::string_view text);

}  // namespace sql
