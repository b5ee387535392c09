/*
 * Checks each declared column of the model against the type its name implies. `implication` picks
 * at most one implied type per name: the Boolean prefixes are tested before the timestamp
 * suffixes, and those before the date suffix. The index it carries selects the rule in `rules`. A
 * column is skipped when that rule is null. Otherwise the declared type is ASCII-upper-cased and
 * tested by `type_fulfils`, and a mismatch pushes a fault whose message names the column, the
 * implied noun and the upper-cased type.
 */
#include "rilo/rules/model/column_names.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "policy/text/quoted.h"
#include "rilo/records/fault_makers.h"

namespace rilo {
namespace {

using base::ascii_upper;

enum class ImpliedType { Boolean, Timestamp, Date };

struct Implication {
  ImpliedType type;
  // Values 0, 1 and 2 rely on `rules` holding the three codes in Boolean, timestamp, date order.
  size_t rule;            // index into the row's rules
  std::string_view noun;  // in "implies {noun} but is typed"
};

// Name tests are case-sensitive: `IS_ACTIVE` promises nothing.
std::optional<Implication> implication(std::string_view name) {
  // No pattern fits in two characters, so short names return early.
  if (name.size() <= 2) return std::nullopt;
  // Tested first, so `is_created_at` implies BOOLEAN and is never judged as a timestamp.
  if (name.starts_with("is_") || name.starts_with("has_") || name.starts_with("can_")) {
    return Implication{ImpliedType::Boolean, 0, "BOOLEAN"};
  }
  if (name.ends_with("_at") || name.ends_with("_ts") || name.ends_with("_timestamp")) {
    return Implication{ImpliedType::Timestamp, 1, "a timestamp"};
  }
  if (name.ends_with("_date")) return Implication{ImpliedType::Date, 2, "DATE"};
  return std::nullopt;
}

bool type_fulfils(ImpliedType implied, std::string_view upper_type) {
  switch (implied) {
    case ImpliedType::Boolean: return upper_type == "BOOLEAN";
    // A substring test, so `TIMESTAMP_NTZ` or `TIMESTAMPTZ` passes, while DATE must match exactly
    // and `DATETIME` fails a `_date` column.
    case ImpliedType::Timestamp: return upper_type.find("TIMESTAMP") != std::string_view::npos;
    case ImpliedType::Date: return upper_type == "DATE";
  }
  return true;
}

// "column {} implies {} but is typed {}"
std::string mismatch_message(std::string_view column, std::string_view noun,
                             std::string_view upper_type) {
  std::string message = "column ";
  policy::append_quoted(message, column);
  message += " implies ";
  message += noun;
  message += " but is typed ";
  message += upper_type;
  return message;
}

}  // namespace

CheckResult check_column_names(const ModelCheckInput& input, const RowRules& rules) {
  for (const Column& column : input.model.columns) {
    const std::optional<Implication> implied = implication(column.name);
    if (!implied) continue;
    // A null entry means that code is not selected for this run.
    const RuleMetadata* rule = rules[implied->rule];
    if (rule == nullptr) continue;
    // Upper-casing makes `timestamp` and `TIMESTAMP` equal, and the message shows this upper-cased
    // form.
    const std::string type = ascii_upper(column.type);
    if (type_fulfils(implied->type, type)) continue;
    input.faults.push(custom_fault_impl(input.model, *rule, std::nullopt,
                                        mismatch_message(column.name, implied->noun, type)));
  }
  return {};
}

}  // namespace rilo
