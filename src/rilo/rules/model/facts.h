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

// Views into the parsed tree, which must outlive them.
struct ModelFacts {
  const sql::Query& root;
  std::vector<const sql::Query*> queries;  // all_queries(root)
  ModelClassification classification;
  LazyNamingFacts naming{};  // parsed model and reference names, on first use
  // Built by the first check that needs them (model_select_facts).
  mutable std::optional<std::vector<SelectFacts>> select_facts_cache;
};

ModelFacts model_facts(const Model& model, const sql::Query& root);

}  // namespace rilo
