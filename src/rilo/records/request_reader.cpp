/*
 * Turns request text into an EvaluateRequest or a ResolveRulesRequest. Each public reader hands
 * the text to json::read_document with a callback that default-constructs the request and fills it
 * through read_into. read_into walks a constant table that binds JSON keys to members, using
 * json::read_fields. The evaluate table leaves keys optional and gives project_dir its own reader;
 * the resolve table requires every key.
 */
#include "rilo/records/request_reader.h"

#include "base/pass_error.h"
#include "json/record_fields.h"
#include "rilo/config/config_json.h"
#include "rilo/records/record_reader.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// The project directory, below which the evaluation opens files. The system would read
// a NUL as the end of the name and act on another directory, so such a text is refused
// where it stands.
ReadResult read_project_dir(json::Reader& reader, std::string& out) {
  RETURN_IF_ERROR(reader.peek());
  // The offset is taken before the string is consumed, so a NUL error points at the start of the
  // value rather than past its closing quote.
  const size_t start = reader.offset();
  RETURN_IF_ERROR(json::read_into(reader, out));
  // The check runs on the decoded text, because JSON can carry a NUL only as an escape, which the
  // raw bytes do not show as a zero byte.
  if (out.find('\0') != std::string::npos) {
    return std::unexpected(reader.error_at(
        start, "invalid value: project_dir contains a NUL character, which no path can hold"));
  }
  return {};
}

// Under this table `{}` reads as a request with version kApiVersion and project_dir ".", and each
// absent key keeps its member's initialiser.
constexpr auto kEvaluateRequestFields = record_fields(
    field("version", &EvaluateRequest::version),
    field("project_dir", &EvaluateRequest::project_dir, Optional, read_project_dir),
    field("config", &EvaluateRequest::config),
    field("models", &EvaluateRequest::models),
    field("sql_tests", &EvaluateRequest::sql_tests),
    field("sql_scenarios", &EvaluateRequest::sql_scenarios),
    field("public_enums", &EvaluateRequest::public_enums),
    field("public_constants", &EvaluateRequest::public_constants),
    field("scope_index", &EvaluateRequest::scope_index),
    field("custom_rules", &EvaluateRequest::custom_rules),
    field("custom_host", &EvaluateRequest::custom_host),
    field("project_fingerprint", &EvaluateRequest::project_fingerprint));

// Here a missing key is an error, so the member initialisers never survive a successful read.
constexpr auto kResolveRulesRequestFields = record_fields(
    field("version", &ResolveRulesRequest::version, Required),
    field("config", &ResolveRulesRequest::config, Required),
    field("custom_rules", &ResolveRulesRequest::custom_rules, Required));

}  // namespace

ReadResult read_into(json::Reader& reader, EvaluateRequest& out) {
  return json::read_fields(reader, kEvaluateRequestFields, out);
}

ReadResult read_into(json::Reader& reader, ResolveRulesRequest& out) {
  return json::read_fields(reader, kResolveRulesRequestFields, out);
}

namespace {

// The request lives inside the callback and is returned only after read_into succeeds, so a caller
// gets either a whole request or an error, never a half-filled one.
template <class Request>
std::expected<Request, json::Error> read_request(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) -> std::expected<Request, json::Error> {
    Request request;
    RETURN_IF_ERROR(read_into(reader, request));
    return request;
  });
}

}  // namespace

std::expected<EvaluateRequest, json::Error> read_evaluate_request(std::string_view text) {
  return read_request<EvaluateRequest>(text);
}

std::expected<ResolveRulesRequest, json::Error> read_resolve_rules_request(std::string_view text) {
  return read_request<ResolveRulesRequest>(text);
}

}  // namespace rilo
