/*
 * Builds a model's shared facts: every query is collected at once, while classification, naming
 * and SELECT facts wait for the first check that asks.
 */
#include "rilo/rules/model/facts.h"

#include "rilo/rules/model/query_facts.h"

namespace rilo {

ModelFacts model_facts(const Model& model, const sql::Query& root) {
  return ModelFacts{.model = model,
                    .root = root,
                    .queries = all_queries(root),
                    .classification_cache = std::nullopt,
                    .naming = {},
                    .select_facts_cache = std::nullopt};
}

}  // namespace rilo
