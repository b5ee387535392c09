#include "sql/parse.h"

#include "sql/lexer.h"
#include "sql/parser/parser.h"

namespace sql {

std::expected<ParseResult, ParseError> parse(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  // Trees take a few times the size of their text; start with one block for most of it.
  auto arena = std::make_unique<Arena>(text.size() * 4 + 1024);
  detail::Parser parser(text, std::move(*tokens), *arena);
  auto statements = parser.parse_statements();
  if (!statements) return std::unexpected(std::move(statements.error()));
  return ParseResult(std::move(arena), std::move(*statements));
}

}  // namespace sql
