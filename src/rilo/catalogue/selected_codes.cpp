/*
 * Answers a policy request with only the codes of its selected rules, written as a compact JSON
 * array of strings, for example ["ZEMTS001","ZEMTX201"].
 */
#include <string>

#include "base/pass_error.h"
#include "json/writer.h"
#include "rilo/catalogue/request_selection.h"
#include "rilo/catalogue/selection.h"

namespace rilo {
namespace {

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
  // A failure in reading, checking the version, validating the configuration or selecting returns
  // its text unchanged.
  ASSIGN_OR_RETURN(auto opened, read_and_select_resolve_rules(request_text));
  return codes_json(opened.selected);
}

}  // namespace rilo
