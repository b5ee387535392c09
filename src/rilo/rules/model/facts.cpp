#include "rilo/rules/model/facts.h"

#include "rilo/rules/model/query_facts.h"

namespace rilo {

ModelFacts model_facts(const Model& model, const sql::Query& root) {
  return ModelFacts{root, all_queries(root), model_classification(model, root)};
}

}  // namespace rilo
