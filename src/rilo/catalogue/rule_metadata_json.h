// Declared-order JSON of the catalogue records: keys in field order, an absent
// guidance as null. The ruleset fingerprint hashes this form, so it must stay stable.
#pragma once

#include <span>
#include <string>

#include "json/record_fields.h"
#include "json/writer.h"
#include "rilo/catalogue/rule_metadata.h"

namespace rilo {

// Each record's table drives these; declared order is the form above.
void write_json(json::Writer& out, const RuleGuidance& guidance, json::KeyOrder order);
void write_json(json::Writer& out, const RuleMetadata& rule, json::KeyOrder order);

void write_rule_guidance(json::Writer& out, const RuleGuidance& guidance);
void write_rule_metadata(json::Writer& out, const RuleMetadata& rule);
// A JSON array of entries, in the given order.
void write_rule_list(json::Writer& out, std::span<const RuleMetadata> rules);
void write_catalogue_response(json::Writer& out, const CatalogueResponse& response);

}  // namespace rilo
