// The facts of one model that the checks share, each computed once: before any check
// runs, or on first use where marked.
#pragma once

#include <optional>
#include <vector>

#include "rilo/records/model.h"
#include "rilo/rules/model/classification.h"
#include "rilo/rules/model/naming_facts.h"
#include "rilo/rules/model/select_facts.h"
#include "sql/ast.h"

namespace rilo {

// Views into the model and its parsed tree, which must outlive them.
struct ModelFacts {
  const Model& model;
  const sql::Query& root;
  std::vector<const sql::Query*> queries;  // all_queries(root)
  // classify_model with the model calls and the passthrough flag. It renders every
  // top-level CTE, so it waits for the first check that asks.
  const ModelClassification& classification() const {
    if (!classification_cache) classification_cache.emplace(model_classification(model, root));
    return *classification_cache;
  }
  mutable std::optional<ModelClassification> classification_cache;
  LazyNamingFacts naming{};  // parsed model and reference names, on first use
  // Built by the first check that needs them (model_select_facts).
  mutable std::optional<std::vector<SelectFacts>> select_facts_cache;
};

ModelFacts model_facts(const Model& model, const sql::Query& root);

}  // namespace rilo
