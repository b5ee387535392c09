#include "rilo/rules/model/value_comparisons.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/literal_search.h"
#include "rilo/rules/model/select_facts.h"

namespace rilo {
namespace {

constexpr uint32_t kNotSearched = UINT32_MAX;

// How many terms of a list qualify up to each position, so that whether any term of a
// comparison's range qualifies is one subtraction: comparisons nested in others share
// their terms, and no check walks a term once per enclosing comparison.
class RangeCounts {
 public:
  RangeCounts() = default;
  template <class Qualifies>
  RangeCounts(size_t terms, Qualifies&& qualifies) : before_(terms + 1, 0) {
    for (size_t i = 0; i < terms; ++i) before_[i + 1] = before_[i] + (qualifies(i) ? 1 : 0);
  }

  bool any(TermRange range) const { return before_[range.end] != before_[range.begin]; }

 private:
  std::vector<uint32_t> before_;
};

// The literals the checks ask about, all searched for together in the authored SQL,
// each distinct one once.
class AuthoredLiterals {
 public:
  uint32_t add(std::string_view literal) {
    literals_.push_back(literal);
    return static_cast<uint32_t>(literals_.size() - 1);
  }

  void search(std::string_view authored_sql) {
    found_ = occurring_literals(authored_sql, literals_);
  }

  bool found(uint32_t id) const { return id != kNotSearched && found_[id] != 0; }

 private:
  std::vector<std::string_view> literals_;
  std::vector<uint8_t> found_;
};

// What the checks know of one SELECT's terms before the authored SQL is searched.
struct SelectTerms {
  // ZEMTH001 is selected and the model has enum columns; the counts below are set.
  bool enum_judged = false;
  RangeCounts enum_identifiers;  // identifiers that name an enum column
  // Enum columns normalized away from a direct source-side value: qualified by a
  // qualifier that is no source alias, or unqualified in a SELECT that is not single
  // source.
  RangeCounts non_source_enum_columns;
  // Per string and numeric term, its literal, or kNotSearched when no check asks.
  std::vector<uint32_t> string_ids;
  std::vector<uint32_t> numeric_ids;
};

// -1, 0 and 1 explain themselves.
bool self_explanatory(std::string_view value) {
  return value == "0" || value == "1" || value == "-1";
}

SelectTerms select_terms(const SelectFacts& select, const RowRules& rules,
                         const std::unordered_set<std::string_view>& enum_columns,
                         AuthoredLiterals& authored) {
  const ComparisonTerms& terms = select.comparison_terms;
  SelectTerms known;
  if (select.comparisons.empty()) return known;
  if (rules[0] != nullptr && !enum_columns.empty()) {
    known.enum_judged = true;
    known.enum_identifiers = RangeCounts(terms.identifiers.size(), [&](size_t i) {
      return enum_columns.contains(terms.identifiers[i]);
    });
    const std::unordered_set<std::string_view> aliases(select.sources.aliases.begin(),
                                                       select.sources.aliases.end());
    known.non_source_enum_columns = RangeCounts(terms.columns.size(), [&](size_t i) {
      const ColumnFact& column = terms.columns[i];
      if (!enum_columns.contains(column.name)) return false;
      return column.qualifier ? !aliases.contains(*column.qualifier)
                              : !select.sources.single_source;
    });
    // Only the strings of comparisons that name an enum column are looked for.
    std::vector<int32_t> opened(terms.string_values.size() + 1, 0);
    for (const ComparisonFact& comparison : select.comparisons) {
      if (!known.enum_identifiers.any(comparison.identifiers)) continue;
      ++opened[comparison.string_values.begin];
      --opened[comparison.string_values.end];
    }
    known.string_ids.assign(terms.string_values.size(), kNotSearched);
    int32_t open = 0;
    for (size_t i = 0; i < terms.string_values.size(); ++i) {
      open += opened[i];
      if (open > 0) known.string_ids[i] = authored.add(terms.string_values[i]);
    }
  }
  if (rules[1] != nullptr) {
    known.numeric_ids.assign(terms.numeric_values.size(), kNotSearched);
    for (size_t i = 0; i < terms.numeric_values.size(); ++i) {
      const std::string& value = terms.numeric_values[i];
      if (!self_explanatory(value)) known.numeric_ids[i] = authored.add(value);
    }
  }
  return known;
}

RangeCounts typed(const std::vector<uint32_t>& ids, const AuthoredLiterals& authored) {
  return RangeCounts(ids.size(), [&](size_t i) { return authored.found(ids[i]); });
}

}  // namespace

CheckResult check_value_comparisons(const ModelCheckInput& input, const RowRules& rules) {
  const RuleMetadata* enum_rule = rules[0];
  const RuleMetadata* numeric_rule = rules[1];
  const std::vector<SelectFacts>& selects = model_select_facts(input.facts);
  const std::unordered_set<std::string_view> enum_columns(input.model.enum_columns.begin(),
                                                          input.model.enum_columns.end());
  AuthoredLiterals authored;
  std::vector<SelectTerms> known;
  known.reserve(selects.size());
  for (const SelectFacts& select : selects) {
    known.push_back(select_terms(select, rules, enum_columns, authored));
  }
  authored.search(input.model.authored_sql);

  for (size_t s = 0; s < selects.size(); ++s) {
    const SelectFacts& select = selects[s];
    const SelectTerms& terms = known[s];
    if (select.comparisons.empty()) continue;
    const RangeCounts typed_strings = typed(terms.string_ids, authored);
    const RangeCounts typed_numbers = typed(terms.numeric_ids, authored);
    for (const ComparisonFact& comparison : select.comparisons) {
      if (terms.enum_judged && terms.enum_identifiers.any(comparison.identifiers) &&
          (typed_strings.any(comparison.string_values) ||
           terms.non_source_enum_columns.any(comparison.columns) || comparison.wrapped_literal)) {
        input.faults.push(fault(input.model, *enum_rule, comparison.position));
      }
      if (numeric_rule != nullptr && typed_numbers.any(comparison.numeric_values)) {
        input.faults.push(fault(input.model, *numeric_rule, comparison.position));
      }
    }
  }
  return {};
}

}  // namespace rilo
