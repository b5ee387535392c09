/*
 * Hashes one JSON array holding the selected rules and then the configuration, so a change to
 * either changes the written text and with it the fingerprint.
 */
#include "rilo/engine/ruleset_fingerprint.h"

#include "json/writer.h"
#include "policy/canonical/digest.h"
#include "rilo/catalogue/rule_metadata_json.h"
#include "rilo/config/config_json.h"

namespace rilo {

std::string ruleset_fingerprint(std::span<const RuleMetadata> selected, const RiloConfig& config) {
  std::string text;
  // The reserve only sizes the buffer up front; the text still grows past it if needed.
  text.reserve(4096);
  json::Writer writer(text);
  writer.begin_array();
  write_rule_list(writer, selected);
  write_config(writer, config);
  writer.end_array();
  return policy::sha256_hex(text);
}

}  // namespace rilo
