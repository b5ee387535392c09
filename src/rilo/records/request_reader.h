// Reading the requests of `evaluate_json` and `selected_codes_json` from their text.
// The whole text must be one JSON value; only whitespace may follow it.
#pragma once

#include <expected>
#include <string_view>

#include "json/error.h"
#include "json/reader.h"
#include "rilo/records/request.h"

namespace rilo {

std::expected<EvaluateRequest, json::Error> read_evaluate_request(std::string_view text);
std::expected<ResolveRulesRequest, json::Error> read_resolve_rules_request(std::string_view text);

// The same records at the reader's cursor, for callers that embed them.
std::expected<void, json::Error> read_into(json::Reader& reader, EvaluateRequest& out);
std::expected<void, json::Error> read_into(json::Reader& reader, ResolveRulesRequest& out);

}  // namespace rilo
