// The parsed names of a model and of the models it references, which the naming and
// layer checks share. Computed on the first request, so models that run none of those
// checks never parse their names.
#pragma once

#include <optional>
#include <vector>

#include "rilo/records/model.h"
#include "rilo/rules/model/name_grammar.h"

namespace rilo {

// A reference of kind `ref` (a model, not a source) and its parsed name.
struct ModelReferenceName {
  const Reference* reference;
  std::optional<NameParts> parts;  // nothing when the name does not follow the grammar
};

struct NamingFacts {
  std::optional<NameParts> model;              // parse_name(model.name)
  std::vector<ModelReferenceName> references;  // `ref` references, in references order
};

NamingFacts naming_facts(const Model& model);

// Holds the naming facts of one model once they are first asked for.
class LazyNamingFacts {
 public:
  // Always the same model for one holder: the one whose facts hold it.
  const NamingFacts& get(const Model& model) const {
    if (!facts_) facts_.emplace(naming_facts(model));
    return *facts_;
  }

 private:
  mutable std::optional<NamingFacts> facts_;
};

}  // namespace rilo
