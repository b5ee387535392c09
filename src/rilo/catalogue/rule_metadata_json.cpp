/*
 * Each catalogue record gets a constant table that pairs a JSON key with a member, and every
 * writer hands its record and table to json::write_fields. The order of the rows in a table is the
 * order of the keys in declared-order output. The public writers fix that order, and
 * write_rule_list writes each entry with the same writer as a single rule.
 */
#include "rilo/catalogue/rule_metadata_json.h"

#include "json/record_fields.h"
#include "rilo/records/fault_json.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;

// The three guidance strings, in the order the struct declares them; moving a row changes the
// written key order.
constexpr auto kGuidanceFields = record_fields(
    field("good_example", &RuleGuidance::good_example),
    field("anti_tautology", &RuleGuidance::anti_tautology),
    field("mutation_check", &RuleGuidance::mutation_check));

// One row per RuleMetadata member, in declaration order. The ruleset fingerprint hashes the
// declared-order output, so adding, dropping or reordering a row changes every fingerprint.
constexpr auto kRuleFields = record_fields(
    field("code", &RuleMetadata::code),
    field("family", &RuleMetadata::family),
    field("slug", &RuleMetadata::slug),
    field("message", &RuleMetadata::message),
    field("remediation", &RuleMetadata::remediation),
    field("guidance", &RuleMetadata::guidance),
    field("implementation_fingerprint", &RuleMetadata::implementation_fingerprint),
    field("enabled_by_default", &RuleMetadata::enabled_by_default),
    field("project_wide", &RuleMetadata::project_wide),
    field("custom", &RuleMetadata::custom));

// The version key comes first, then the rule array.
constexpr auto kCatalogueFields = record_fields(
    field("version", &CatalogueResponse::version),
    field("rules", &CatalogueResponse::rules));

}  // namespace

void write_json(json::Writer& out, const RuleGuidance& guidance, json::KeyOrder order) {
  json::write_fields(out, kGuidanceFields, guidance, order);
}

void write_json(json::Writer& out, const RuleMetadata& rule, json::KeyOrder order) {
  json::write_fields(out, kRuleFields, rule, order);
}

void write_rule_guidance(json::Writer& out, const RuleGuidance& guidance) {
  write_json(out, guidance, json::KeyOrder::Declared);
}

void write_rule_metadata(json::Writer& out, const RuleMetadata& rule) {
  write_json(out, rule, json::KeyOrder::Declared);
}

// The entries keep the span's order, with no sorting here; an empty span still writes an empty
// array.
void write_rule_list(json::Writer& out, std::span<const RuleMetadata> rules) {
  out.begin_array();
  for (const RuleMetadata& rule : rules) write_rule_metadata(out, rule);
  out.end_array();
}

void write_catalogue_response(json::Writer& out, const CatalogueResponse& response) {
  json::write_fields(out, kCatalogueFields, response, json::KeyOrder::Declared);
}

}  // namespace rilo
