#include "rilo/catalogue/rule_metadata_json.h"

namespace rilo {

void write_rule_guidance(json::Writer& out, const RuleGuidance& guidance) {
  out.begin_object();
  out.key("good_example").string(guidance.good_example);
  out.key("anti_tautology").string(guidance.anti_tautology);
  out.key("mutation_check").string(guidance.mutation_check);
  out.end_object();
}

void write_rule_metadata(json::Writer& out, const RuleMetadata& rule) {
  out.begin_object();
  out.key("code").string(rule.code);
  out.key("family").string(rule.family);
  out.key("slug").string(rule.slug);
  out.key("message").string(rule.message);
  out.key("remediation").string(rule.remediation);
  out.key("guidance");
  if (rule.guidance) {
    write_rule_guidance(out, *rule.guidance);
  } else {
    out.null();
  }
  out.key("implementation_fingerprint").string(rule.implementation_fingerprint);
  out.key("enabled_by_default").boolean(rule.enabled_by_default);
  out.key("project_wide").boolean(rule.project_wide);
  out.key("custom").boolean(rule.custom);
  out.end_object();
}

void write_rule_list(json::Writer& out, std::span<const RuleMetadata> rules) {
  out.begin_array();
  for (const RuleMetadata& rule : rules) write_rule_metadata(out, rule);
  out.end_array();
}

void write_catalogue_response(json::Writer& out, const CatalogueResponse& response) {
  out.begin_object();
  out.key("version").number(uint64_t{response.version});
  out.key("rules");
  write_rule_list(out, response.rules);
  out.end_object();
}

}  // namespace rilo
