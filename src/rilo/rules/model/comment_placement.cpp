#include "rilo/rules/model/comment_placement.h"

#include <cstdint>
#include <string_view>

#include "base/ascii.h"
#include "base/byte_search.h"
#include "policy/text/white_space.h"
#include "rilo/records/fault_makers.h"
#include "sql/position.h"

namespace rilo {
namespace {

using base::is_ascii_digit;
using base::is_ascii_letter;

bool is_plain_name(std::string_view word) {
  if (word.empty() || !(is_ascii_letter(word.front()) || word.front() == '_')) return false;
  for (const char c : word) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return false;
  }
  return true;
}

bool ends_with_as(std::string_view text) {
  return text.size() >= 2 && base::equals_ignoring_case(text.substr(text.size() - 2), "as");
}

// The code line opens a CTE body: `... name AS (`, the name a plain word.
bool opens_cte_body(std::string_view code_line) {
  std::string_view text = policy::trim_white_space_end(code_line);
  if (!text.ends_with('(')) return false;
  text = policy::trim_white_space_end(text.substr(0, text.size() - 1));
  if (!ends_with_as(text)) return false;
  return is_plain_name(policy::last_word(text.substr(0, text.size() - 2)));
}

bool is_comment_line(std::string_view trimmed) {
  return trimmed.starts_with("--") || trimmed.starts_with("/*");
}

// One search for the second characters of both markers: most lines hold neither, and
// a search for each would read them twice.
bool holds_comment(std::string_view line) {
  for (size_t i = base::find_either(line, 1, '-', '*'); i != std::string_view::npos;
       i = base::find_either(line, i + 1, '-', '*')) {
    if (line[i - 1] == (line[i] == '-' ? '-' : '/')) return true;
  }
  return false;
}

// Calls `visit(line, number)` for each line; "\n" and "\r\n" end lines, and a final
// terminator opens no further line.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  uint64_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    visit(line, ++number);
  }
}

}  // namespace

void check_comment_placement(const ModelCheckInput& input, const RuleMetadata& rule) {
  // The last code line without its leading white space; opens_cte_body trims its end.
  std::string_view previous_code;
  bool comment_accepted = false;
  for_each_line(input.model.query_sql, [&](std::string_view line, uint64_t number) {
    const std::string_view trimmed = policy::trim_white_space_start(line);
    const sql::Position at{number, 1};
    if (is_comment_line(trimmed)) {
      if (!comment_accepted && opens_cte_body(previous_code)) {
        comment_accepted = true;
      } else {
        input.faults.push(fault(input.model, rule, at));
      }
      return;
    }
    if (holds_comment(line)) input.faults.push(fault(input.model, rule, at));
    if (trimmed.empty()) return;
    previous_code = trimmed;
    comment_accepted = false;
  });
}

}  // namespace rilo
