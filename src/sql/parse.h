// Parsing SQL text into statements, with one dialect-neutral grammar.
//
//   auto parsed = sql::parse(text);
//   if (!parsed) report(parsed.error().text());
//   for (const sql::Statement& statement : parsed->statements()) ...
//
// Depth guarantee. A tree that parses has at most depth_limit_here() levels of nesting:
// expressions, queries, set expressions, table factors and data types nested on any
// path from its root, with at most four other nodes (clauses, items, joins, window
// definitions) between two of them. A chain of operators (a AND b AND ..., 1 + 2 + ...,
// a UNION b UNION ...) is not nesting: the renderer and the walker go along it in a loop,
// so ten thousand terms cost one level. Deeper input is a parse error, never a stack
// overflow.
//
// The limit is kMaxDepth, lowered to what the calling thread's stack holds: below the
// point where parse is called, kStackReserve bytes stay for the caller's own frames
// and kStackPerLevel bytes per level for any recursion over the tree that follows
// (rendering, walking, the rules' own descent). The parser itself also stops when its
// own frames reach into the reserve. Measured in an optimized build on a painted stack
// (tests/cpp/sql/stack_test.cpp, which holds these figures to the budget): per level,
// parsing takes at most about 450 bytes, rendering about 290 and walking about 210, so
// a visitor's own frames inside a walk, or a caller's own recursion, may spend the
// rest of the 768. A 128 KiB thread thus allows a hundred-odd levels, 1 MiB the full
// kMaxDepth.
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
inline constexpr size_t kStackReserve = 32 * 1024;
inline constexpr size_t kStackPerLevel = 768;

// The nesting limit a parse started from here would have.
int depth_limit_here();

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
