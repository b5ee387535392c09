#include "rilo/rules/model/dependency_calls.h"

#include <cstddef>
#include <optional>

#include "base/ascii.h"
#include "base/byte_search.h"

namespace rilo {
namespace {

using base::ascii_lower;

// Whether `text` holds `word` at `at`, ignoring ASCII case.
bool holds_word_at(std::string_view text, size_t at, std::string_view word) {
  return at <= text.size() && base::equals_ignoring_case(text.substr(at, word.size()), word);
}

struct Keyword {
  size_t start;
  size_t length;
};

// The earliest `__ref` or `__source` at or after `from`. Matching case-insensitively
// finds what a search in the lower-cased text would, without copying the text.
std::optional<Keyword> find_keyword(std::string_view text, size_t from) {
  for (size_t at = base::find_doubled(text, from, '_'); at != std::string_view::npos;
       at = base::find_doubled(text, at + 1, '_')) {
    if (holds_word_at(text, at + 2, "ref")) return Keyword{at, 5};
    if (holds_word_at(text, at + 2, "source")) return Keyword{at, 8};
  }
  return std::nullopt;
}

// The whitespace of the SQL tokenizer, so `__ref (` is a call here exactly when the
// parser would see one.
constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

size_t skip_space(std::string_view text, size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

std::string lower_copy(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

}  // namespace

void append_dependency_calls(std::string_view text, std::vector<std::string>& calls) {
  size_t cursor = 0;
  while (const std::optional<Keyword> keyword = find_keyword(text, cursor)) {
    cursor = keyword->start + keyword->length;
    const size_t open = skip_space(text, cursor);
    if (open >= text.size() || text[open] != '(') continue;
    const size_t close = text.find(')', open);
    const size_t end = close == std::string_view::npos ? text.size() : close + 1;
    calls.push_back(lower_copy(text.substr(keyword->start, end - keyword->start)));
    cursor = end;
  }
}

std::vector<std::string> dependency_calls(std::string_view text) {
  std::vector<std::string> calls;
  append_dependency_calls(text, calls);
  return calls;
}

}  // namespace rilo
