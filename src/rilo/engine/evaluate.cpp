#include "rilo/engine/evaluate.h"

#include "rilo/catalogue/custom_rules.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/validate.h"
#include "rilo/records/request_reader.h"

namespace rilo {

std::expected<std::string, std::string> evaluate_json(std::string_view request_text) {
  auto request = read_evaluate_request(request_text);
  if (!request) return std::unexpected("invalid rilo request: " + request.error().text());
  if (request->version != 1) {
    return std::unexpected("unsupported rilo native API version " +
                           std::to_string(request->version) + "; expected 1");
  }
  if (auto valid = validate(request->config); !valid) return std::unexpected(valid.error());
  auto rules = with_custom(request->custom_rules);
  if (!rules) return std::unexpected(rules.error());
  auto selected = select(*rules, request->config.select, request->config.ignore);
  if (!selected) return std::unexpected(selected.error());
  return std::unexpected(std::string("rilo evaluation is not available in this build yet"));
}

}  // namespace rilo
