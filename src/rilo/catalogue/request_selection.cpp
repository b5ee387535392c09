/*
 * Reads a request from JSON text and selects its rules, with one template shared by the evaluate
 * and resolve-rules requests. The steps run in a fixed order and the first failure returns its
 * message: parsing, the API version check, configuration validation, merging custom rules into the
 * catalogue, then selection by the config's select and ignore lists. On success the request, the
 * full rule list and the selection are handed back together.
 */
#include "rilo/catalogue/request_selection.h"

#include <utility>

#include "base/pass_error.h"
#include "rilo/catalogue/custom_rules.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/validate.h"
#include "rilo/records/api_version.h"
#include "rilo/records/request_reader.h"

namespace rilo {
namespace {

template <class Request, class Read>
std::expected<RequestSelection<Request>, std::string> read_and_select(
    std::string_view request_text, Read&& read, std::string_view unreadable) {
  // Parse errors get the caller's prefix, so the two request kinds word unreadable input
  // differently.
  ASSIGN_OR_RETURN(Request request, read(request_text), [&](const json::Error& error) {
    return std::string(unreadable) + error.text();
  });
  // The version is checked before validation, so a request of another API version is refused
  // before its configuration is judged.
  if (request.version != kApiVersion) {
    return std::unexpected("unsupported rilo native API version " +
                           std::to_string(request.version) + "; expected " +
                           std::to_string(kApiVersion));
  }
  const RiloConfig& config = request.config;
  RETURN_IF_ERROR(validate(config));
  ASSIGN_OR_RETURN(auto rules, with_custom(request.custom_rules));
  ASSIGN_OR_RETURN(auto selected, select(rules, config.select, config.ignore));
  // request is moved only here, after config, a reference into it, is no longer used.
  return RequestSelection<Request>{std::move(request), std::move(rules), std::move(selected)};
}

}  // namespace

std::expected<RequestSelection<EvaluateRequest>, std::string> read_and_select_evaluate(
    std::string_view request_text) {
  return read_and_select<EvaluateRequest>(request_text, read_evaluate_request,
                                          "invalid rilo request: ");
}

std::expected<RequestSelection<ResolveRulesRequest>, std::string> read_and_select_resolve_rules(
    std::string_view request_text) {
  return read_and_select<ResolveRulesRequest>(request_text, read_resolve_rules_request,
                                              "invalid rilo policy request: ");
}

}  // namespace rilo
