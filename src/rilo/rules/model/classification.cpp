#include "rilo/rules/model/classification.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/byte_search.h"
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

bool is_ascii_alphanumeric(char c) { return base::is_ascii_letter(c) || base::is_ascii_digit(c); }

}  // namespace

bool renders_without_doubled_underscore(std::string_view source) {
  for (size_t i = base::find_either(source, 0, '_', '\\'); i != std::string_view::npos;
       i = base::find_either(source, i + 1, '_', '\\')) {
    if (source[i] == '\\') return false;
    if (i == 0 || i + 1 == source.size() || !is_ascii_alphanumeric(source[i - 1]) ||
        !is_ascii_alphanumeric(source[i + 1])) {
      return false;
    }
  }
  return true;
}

std::string_view cte_source(const sql::Query& root, size_t index, std::string_view source) {
  const auto starts_at = [&](size_t at) -> std::optional<size_t> {
    // Compared as addresses: the name may lie in another text altogether.
    const auto name = reinterpret_cast<uintptr_t>(root.with->ctes[at]->name.value.data());
    const auto begin = reinterpret_cast<uintptr_t>(source.data());
    if (name < begin || name - begin > source.size()) return std::nullopt;
    return static_cast<size_t>(name - begin);
  };
  const std::optional<size_t> start = starts_at(index);
  if (!start) return {};
  size_t end = source.size();
  if (index + 1 < root.with->ctes.size()) {
    const std::optional<size_t> next = starts_at(index + 1);
    if (!next || *next < *start) return {};
    end = *next;
  }
  return source.substr(*start, end - *start);
}

std::vector<CteClassification> classify_model(const sql::Query& root, std::string_view source) {
  std::vector<CteClassification> classifications;
  if (root.with == nullptr) return classifications;
  classifications.reserve(root.with->ctes.size());
  bool logical_seen = false;
  std::string rendered;  // one buffer for every CTE
  for (size_t index = 0; index < root.with->ctes.size(); ++index) {
    const sql::Cte* cte = root.with->ctes[index];
    std::vector<std::string> calls;
    const std::string_view written = cte_source(root, index, source);
    if (written.empty() || !renders_without_doubled_underscore(written)) {
      rendered.clear();
      sql::render(*cte->query, rendered);
      calls = dependency_calls(rendered);
    }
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
  classification.ctes = classify_model(root, model.query_sql);
  classification.passthrough =
      is_passthrough(model, classification.calls, classification.ctes, root);
  return classification;
}

}  // namespace rilo
