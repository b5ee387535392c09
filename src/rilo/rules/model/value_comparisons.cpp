#include "rilo/rules/model/value_comparisons.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/select_facts.h"

namespace rilo {
namespace {

bool contains(std::span<const std::string> values, std::string_view value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether literals occur in the authored SQL. A model repeats its literals (the same
// threshold in every CASE), so each distinct one is searched for once.
class AuthoredText {
 public:
  explicit AuthoredText(std::string_view text) : text_(text) {}

  bool contains(std::string_view literal) {
    for (const auto& [known, found] : searched_) {
      if (known == literal) return found;
    }
    const bool found = text_.find(literal) != std::string_view::npos;
    searched_.emplace_back(literal, found);
    return found;
  }

 private:
  std::string_view text_;
  std::vector<std::pair<std::string_view, bool>> searched_;
};

// Only a direct source-side value may be normalized in an enum comparison: an enum
// column inside an expression must be qualified by a source alias, or, unqualified,
// belong to a SELECT that reads nothing but one source.
bool normalizes_non_source_enum(const ComparisonFact& comparison, const SourceContext& sources,
                                std::span<const std::string> enum_columns) {
  for (const ColumnFact& column : comparison.columns) {
    if (!contains(enum_columns, column.name)) continue;
    if (column.qualifier ? !contains(sources.aliases, *column.qualifier) : !sources.single_source) {
      return true;
    }
  }
  return false;
}

bool names_enum_column(const ComparisonFact& comparison,
                       std::span<const std::string> enum_columns) {
  return std::any_of(comparison.identifiers.begin(), comparison.identifiers.end(),
                     [&](std::string_view name) { return contains(enum_columns, name); });
}

bool enum_comparison_fault(const Model& model, AuthoredText& authored,
                           const ComparisonFact& comparison, const SourceContext& sources) {
  if (!names_enum_column(comparison, model.enum_columns)) return false;
  return std::any_of(comparison.string_values.begin(), comparison.string_values.end(),
                     [&](const std::string& value) { return authored.contains(value); }) ||
         normalizes_non_source_enum(comparison, sources, model.enum_columns) ||
         comparison.wrapped_literal;
}

// -1, 0 and 1 explain themselves.
bool numeric_comparison_fault(AuthoredText& authored, const ComparisonFact& comparison) {
  for (const std::string& value : comparison.numeric_values) {
    if (value == "0" || value == "1" || value == "-1") continue;
    if (authored.contains(value)) return true;
  }
  return false;
}

}  // namespace

CheckResult check_value_comparisons(const ModelCheckInput& input, const RowRules& rules) {
  const RuleMetadata* enum_rule = rules[0];
  const RuleMetadata* numeric_rule = rules[1];
  AuthoredText authored(input.model.authored_sql);
  for (const SelectFacts& select : model_select_facts(input.facts)) {
    for (const ComparisonFact& comparison : select.comparisons) {
      if (enum_rule != nullptr &&
          enum_comparison_fault(input.model, authored, comparison, select.sources)) {
        input.faults.push(fault(input.model, *enum_rule, comparison.position));
      }
      if (numeric_rule != nullptr && numeric_comparison_fault(authored, comparison)) {
        input.faults.push(fault(input.model, *numeric_rule, comparison.position));
      }
    }
  }
  return {};
}

}  // namespace rilo
