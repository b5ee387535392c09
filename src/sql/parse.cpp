#include "sql/parse.h"

#include <algorithm>

#include "base/pass_error.h"
#include "sql/lexer.h"
#include "sql/parser/parser.h"
#include "sql/stack.h"

namespace sql {

namespace {

std::expected<ParseResult, ParseError> parse_with(std::string_view text, LexOptions options,
                                                  const detail::DepthLimit& limit) {
  ASSIGN_OR_RETURN(auto tokens, tokenize(text, options));
  // Trees take four to eight times the size of their text; most texts fit in the first
  // block, whose untouched pages cost nothing.
  auto arena = std::make_unique<Arena>(std::clamp<size_t>(text.size() * 6, 4096, size_t{8} << 20));
  detail::Parser parser(text, std::move(tokens), *arena, limit);
  ASSIGN_OR_RETURN(auto statements, parser.parse_statements());
  return ParseResult(std::move(arena), std::move(statements));
}

}  // namespace

int depth_limit_here() {
  size_t remaining = stack_remaining();
  if (remaining == SIZE_MAX) return kMaxDepth;
  if (remaining <= kStackReserve) return 0;
  return static_cast<int>(std::min<size_t>(kMaxDepth, (remaining - kStackReserve) / kStackPerLevel));
}

std::expected<ParseResult, ParseError> parse(std::string_view text) {
  detail::DepthLimit limit;
  limit.levels = depth_limit_here();
  uintptr_t low = stack_low_end();
  limit.stack_floor = low == 0 ? 0 : low + kStackReserve / 2;
  auto parsed = parse_with(text, {}, limit);
  // The backslash reading, only where the standard one fails (see the lexer).
  if (!parsed && text.find('\\') != std::string_view::npos) {
    auto again = parse_with(text, LexOptions{.backslash_escapes = true}, limit);
    if (again) return again;
  }
  return parsed;
}

}  // namespace sql
