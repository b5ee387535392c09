#include <cstdint>
#include <string>

#include "json/writer.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/validate.h"
#include "rilo/records/request_reader.h"

namespace rilo {
namespace {

constexpr uint32_t kNativeApiVersion = 1;

std::string codes_json(std::span<const RuleMetadata> rules) {
  std::string text;
  json::Writer out(text);
  out.begin_array();
  for (const RuleMetadata& rule : rules) out.string(rule.code);
  out.end_array();
  return text;
}

}  // namespace

std::expected<std::string, std::string> selected_codes_json(std::string_view request_text) {
  auto request = read_resolve_rules_request(request_text);
  if (!request) {
    return std::unexpected("invalid rilo policy request: " + request.error().text());
  }
  if (request->version != kNativeApiVersion) {
    return std::unexpected("unsupported rilo native API version " +
                           std::to_string(request->version) + "; expected " +
                           std::to_string(kNativeApiVersion));
  }
  if (auto valid = validate(request->config); !valid) return std::unexpected(valid.error());

  auto rules = with_custom(request->custom_rules);
  if (!rules) return std::unexpected(rules.error());
  auto selected = select(*rules, request->config.select, request->config.ignore);
  if (!selected) return std::unexpected(selected.error());
  return codes_json(*selected);
}

}  // namespace rilo
