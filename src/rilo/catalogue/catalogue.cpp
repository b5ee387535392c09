/*
 * Produces the built-in catalogue sorted by code and writes it, with the catalogue version, as
 * compact JSON through json::Writer.
 */
#include "rilo/catalogue/catalogue.h"

#include <algorithm>

#include "json/writer.h"
#include "rilo/catalogue/builtin_rules.h"
#include "rilo/catalogue/rule_metadata_json.h"

namespace rilo {

// Sorting leaves equal codes next to each other, which with_custom uses to find duplicates.
// Stability keeps such entries in their input order.
void sort_by_code(std::vector<RuleMetadata>& rules) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned.
  std::ranges::stable_sort(rules, std::less<>{}, &RuleMetadata::code);
}

std::vector<RuleMetadata> catalogue() {
  std::vector<RuleMetadata> rules = builtin_rules();
  sort_by_code(rules);
  return rules;
}

std::string catalogue_json() {
  const CatalogueResponse response{.version = kCatalogueVersion, .rules = catalogue()};
  std::string text;
  json::Writer out(text);
  write_catalogue_response(out, response);
  return text;
}

}  // namespace rilo
