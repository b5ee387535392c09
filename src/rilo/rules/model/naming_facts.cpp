/*
 * Parses the model's name and, in order, the names of its `ref`-kind references, skipping all
 * others.
 */
#include "rilo/rules/model/naming_facts.h"

namespace rilo {

NamingFacts naming_facts(const Model& model) {
  NamingFacts facts{parse_name(model.name), {}};
  for (const Reference& reference : model.references) {
    if (reference.ref_kind == "ref") {
      facts.references.push_back({&reference, parse_name(reference.ref_name)});
    }
  }
  return facts;
}

}  // namespace rilo
