#include "rilo/rules/model/facts.h"

#include "rilo/rules/model/query_facts.h"

namespace rilo {

ModelFacts model_facts(const Model& model, const sql::Query& root) {
  return ModelFacts{.root = root,
                    .queries = all_queries(root),
                    .classification = model_classification(model, root),
                    .naming = {},
                    .select_facts_cache = std::nullopt};
}

}  // namespace rilo
