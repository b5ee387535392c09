/*
 * Flags top-level CTEs whose ASCII-lower-cased names are placeholders, reporting each at the CTE's
 * position. `is_meaningless_cte_name` runs its tests in a fixed order. Exemptions come first:
 * `final`, `final_cte`, the whitelist and `_base` names. Then come the fixed placeholder words,
 * the denylist, `final`-prefixed names, numbered stems and short letter names. Moving a test
 * changes which rule wins.
 */
#include "rilo/rules/model/cte_names.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "policy/text/quoted.h"
#include "rilo/records/fault_makers.h"

namespace rilo {
namespace {

constexpr std::string_view kPlaceholderWords[] = {
    "data",    "rows",    "misc",    "stuff",   "result",    "output",     "things",
    "results", "records", "working", "scratch", "tmp_table", "temp_table",
};

// Followed by nothing or digits only, these are numbered placeholders: cte2, t1, query10.
constexpr std::string_view kPlaceholderStems[] = {
    "cte", "tmp", "temp", "t", "tbl", "table", "q", "query", "sub", "subquery", "step", "s",
};

// An empty string passes, so a bare stem such as `cte` or `t` counts as numbered.
bool only_digits(std::string_view text) { return std::ranges::all_of(text, base::is_ascii_digit); }

bool listed(std::span<const std::string> list, std::string_view name) {
  return std::ranges::find(list, name) != list.end();
}

// `final` followed by nothing but a repeat or a number: final2, finalfinal.
bool is_final_placeholder(std::string_view name) {
  // Safe only because the caller has checked the `final` prefix. For example, `finalfinal` gives
  // `final`, `final2` gives `2`, and `final_orders` gives `_orders`, which is not flagged.
  const std::string_view rest = name.substr(5);
  return rest == "final" || only_digits(rest);
}

bool is_numbered_stem(std::string_view name) {
  return std::ranges::any_of(kPlaceholderStems, [&](std::string_view stem) {
    // `tbl_orders` fails because `_orders` is not digits, and `tables` fails both the `t` and
    // `table` stems.
    return name.starts_with(stem) && only_digits(name.substr(stem.size()));
  });
}

// One or two letters, then digits or nothing: x, ab, x1, ab23.
bool is_letters_and_number(std::string_view name) {
  size_t letters = 0;
  while (letters < name.size() && letters < 2 && base::is_ascii_lower(name[letters])) ++letters;
  return letters > 0 && only_digits(name.substr(letters));
}

// The configured lists are compared exactly, with entries as written.
bool is_meaningless_cte_name(std::string_view name, std::span<const std::string> whitelist,
                             std::span<const std::string> denylist) {
  // These two names are always exempt, even when the denylist holds them.
  if (name == "final_cte" || name == "final") return false;
  // The name is lower-cased, so a whitelist entry containing capitals never matches.
  if (listed(whitelist, name)) return false;
  // The length test keeps the bare name `_base` from being exempt, while `orders_base` is.
  if (name.size() > 4 && name.ends_with("_base")) return false;
  if (std::ranges::find(kPlaceholderWords, name) != std::end(kPlaceholderWords)) return true;
  if (listed(denylist, name)) return true;
  if (name.starts_with("final")) return is_final_placeholder(name);
  return is_numbered_stem(name) || is_letters_and_number(name);
}

}  // namespace

void check_cte_names(const ModelCheckInput& input, const RuleMetadata& rule) {
  const RiloConfig& config = input.context.config;
  for (const CteClassification& cte : input.facts.classification().ctes) {
    // Lower-casing lets `CTE1` or `Tmp` match the lower-case lists.
    const std::string name = base::ascii_lower(cte.name);
    if (!is_meaningless_cte_name(name, config.cte_name_whitelist, config.cte_name_denylist)) {
      continue;
    }
    std::string message = "CTE ";
    policy::append_quoted(message, name);
    message += " has a meaningless name";
    input.faults.push(custom_fault_impl(input.model, rule, cte.position, std::move(message)));
  }
}

}  // namespace rilo
