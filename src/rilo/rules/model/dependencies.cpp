/*
 * Builds the import-CTE and qualified-table faults from the facts handed to a model check. The
 * import check reads the classification, which is built on first use. It reports each import CTE's
 * recorded violations at that CTE. It then compares the calls found anywhere in the SQL with the
 * single calls of the import CTEs. The table check walks the root SELECT of every collected query
 * and reports each FROM relation or join relation that is a bare multi-part table name.
 */
#include "rilo/rules/model/dependencies.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/text/quoted.h"
#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/query_facts.h"
#include "sql/render.h"

namespace rilo {
namespace {

std::string_view violation_text(ImportViolation violation) {
  switch (violation) {
    case ImportViolation::MultipleDependencies: return "reads multiple dependencies";
    case ImportViolation::AfterLogicalCtes: return "appears after logical CTEs";
    case ImportViolation::TransformationLogic: return "contains transformation logic";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

// "import CTE {} <violation>", the name in quoted form.
std::string violation_message(std::string_view cte_name, ImportViolation violation) {
  std::string message = "import CTE ";
  policy::append_quoted(message, cte_name);
  message += ' ';
  message += violation_text(violation);
  return message;
}

// The input is already sorted, so any repeated call sits next to its copy.
bool has_repeats(std::vector<std::string_view> sorted_calls) {
  return std::ranges::adjacent_find(sorted_calls) != sorted_calls.end();
}

// Every call of the SQL is the one call of exactly one import CTE. Both sides are
// lower-cased texts, the import side scanned from the standard rendering of its CTE.
bool calls_match_imports(std::span<const std::string> model_calls,
                         std::vector<std::string_view> import_calls) {
  std::vector<std::string_view> calls(model_calls.begin(), model_calls.end());
  std::ranges::sort(calls);
  // A call written twice in the SQL cannot be the single call of one import CTE, so it fails
  // before comparing.
  if (has_repeats(calls)) return false;
  std::ranges::sort(import_calls);
  // Order does not matter: model calls {a, b} and imports {b, a} match after sorting, while an
  // extra or missing call on either side makes the sizes differ.
  return calls == import_calls;
}

// A named table written without arguments whose name has two or more parts.
const sql::Table* raw_qualified_table(const sql::TableFactor* relation) {
  const auto* table = sql::as<sql::Table>(relation);
  // A single-part name such as orders, or a table written with arguments, is not reported.
  if (table == nullptr || table->has_args || table->name.parts.size() < 2) return nullptr;
  return table;
}

}  // namespace

void check_dependency_imports(const ModelCheckInput& input, const RuleMetadata& rule) {
  const ModelClassification& classification = input.facts.classification();
  std::vector<std::string_view> import_calls;
  for (const CteClassification& cte : classification.ctes) {
    const ImportCte* import = cte.as_import();
    if (import == nullptr) continue;
    // Only import CTEs with exactly one call contribute; the calls of one with several stay
    // unmatched and make the comparison below fail.
    if (import->calls.size() == 1) import_calls.push_back(import->calls.front());
    for (const ImportViolation violation : import->violations) {
      input.faults.push(custom_fault_impl(input.model, rule, cte.position,
                                          violation_message(cte.name, violation)));
    }
  }
  // This one fault has no position because it concerns the model as a whole.
  if (!calls_match_imports(classification.calls, std::move(import_calls))) {
    input.faults.push(custom_fault_impl(
        input.model, rule, std::nullopt,
        "each __ref/__source must appear once in its own top-level import CTE"));
  }
}

void check_qualified_tables(const ModelCheckInput& input, const RuleMetadata& rule) {
  const auto report = [&](const sql::TableFactor* relation) {
    const sql::Table* table = raw_qualified_table(relation);
    if (table == nullptr) return;
    std::string message = "raw qualified table ";
    policy::append_quoted(message, sql::render(table->name));
    message += " bypasses the Vantrel graph";
    input.faults.push(
        custom_fault_impl(input.model, rule, table->name.position(), std::move(message)));
  };
  for (const sql::Query* query : input.facts.queries) {
    const sql::Select* select = root_select(*query);
    // A query without a root SELECT has no FROM list to inspect.
    if (select == nullptr) continue;
    for (const sql::TableWithJoins* item : select->from) {
      report(item->relation);
      // Join relations come after their item's own relation, so faults follow the FROM text.
      for (const sql::Join* join : item->joins) report(join->relation);
    }
  }
}

}  // namespace rilo
