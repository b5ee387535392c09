#include "sql/parse.h"

#include <algorithm>

#include "sql/lexer.h"
#include "sql/parser/parser.h"

namespace sql {

std::expected<ParseResult, ParseError> parse(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  // Trees take four to eight times the size of their text; most texts fit in the first
  // block, whose untouched pages cost nothing.
  auto arena = std::make_unique<Arena>(std::clamp<size_t>(text.size() * 6, 4096, size_t{8} << 20));
  detail::Parser parser(text, std::move(*tokens), *arena);
  auto statements = parser.parse_statements();
  if (!statements) return std::unexpected(std::move(statements.error()));
  return ParseResult(std::move(arena), std::move(*statements));
}

}  // namespace sql
