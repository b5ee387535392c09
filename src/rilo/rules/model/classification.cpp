#include "rilo/rules/model/classification.h"

#include <utility>

#include "rilo/rules/model/dependency_calls.h"
#include "rilo/rules/model/query_facts.h"
#include "sql/render.h"

namespace rilo {
namespace {

std::vector<ImportViolation> import_violations(size_t call_count, bool after_logical,
                                               bool import_shape) {
  std::vector<ImportViolation> violations;
  if (call_count != 1) violations.push_back(ImportViolation::MultipleDependencies);
  if (after_logical) violations.push_back(ImportViolation::AfterLogicalCtes);
  if (!import_shape) violations.push_back(ImportViolation::TransformationLogic);
  return violations;
}

}  // namespace

std::vector<CteClassification> classify_model(const sql::Query& root) {
  std::vector<CteClassification> classifications;
  if (root.with == nullptr) return classifications;
  classifications.reserve(root.with->ctes.size());
  bool logical_seen = false;
  std::string rendered;  // one buffer for every CTE
  for (const sql::Cte* cte : root.with->ctes) {
    rendered.clear();
    sql::render(*cte->query, rendered);
    std::vector<std::string> calls = dependency_calls(rendered);
    const bool import_shape = dependency_import(*cte->query);
    CteKind kind = LogicalCte{};
    if (calls.empty()) {
      logical_seen = true;
    } else {
      std::vector<ImportViolation> violations =
          import_violations(calls.size(), logical_seen, import_shape);
      kind = ImportCte{std::move(calls), std::move(violations)};
    }
    classifications.push_back(
        CteClassification{cte->name.value, std::move(kind), cte->name.position, import_shape, cte});
  }
  return classifications;
}

bool is_passthrough(const Model& model, std::span<const std::string> model_calls,
                    std::span<const CteClassification> ctes, const sql::Query& root) {
  if (model.references.size() != 1 || model_calls.size() != 1 || ctes.size() != 1 ||
      !ctes.front().import_shape) {
    return false;
  }
  const sql::Select* select = root_select(root);
  return select != nullptr && reads_only_table(*select, ctes.front().name) &&
         is_simple_select(*select);
}

ModelClassification model_classification(const Model& model, const sql::Query& root) {
  ModelClassification classification;
  classification.calls = dependency_calls(model.query_sql);
  classification.ctes = classify_model(root);
  classification.passthrough =
      is_passthrough(model, classification.calls, classification.ctes, root);
  return classification;
}

}  // namespace rilo
