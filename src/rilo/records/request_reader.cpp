#include "rilo/records/request_reader.h"

#include "json/fields.h"
#include "rilo/config/config_json.h"
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"

namespace rilo {
namespace {

using json::read_into;

ReadResult read_config_into(json::Reader& reader, RiloConfig& out) {
  auto config = read_config(reader);
  if (!config) return std::unexpected(config.error());
  out = std::move(*config);
  return {};
}

// The project directory, below which the evaluation opens files. The system would read
// a NUL as the end of the name and act on another directory, so such a text is refused
// where it stands.
ReadResult read_project_dir(json::Reader& reader, std::string& out) {
  if (auto kind = reader.peek(); !kind) return std::unexpected(kind.error());
  const size_t start = reader.offset();
  if (auto ok = read_into(reader, out); !ok) return ok;
  if (out.find('\0') != std::string::npos) {
    return std::unexpected(reader.error_at(
        start, "invalid value: project_dir contains a NUL character, which no path can hold"));
  }
  return {};
}

}  // namespace

ReadResult read_into(json::Reader& reader, EvaluateRequest& out) {
  static constexpr json::Field kFields[] = {
      {"version", 0},      {"project_dir", 1},   {"config", 2},
      {"models", 3},       {"sql_tests", 4},     {"sql_scenarios", 5},
      {"public_enums", 6}, {"public_constants", 7}, {"scope_index", 8},
      {"custom_rules", 9}, {"custom_host", 10},  {"project_fingerprint", 11}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.version);
      case 1: return read_project_dir(reader, out.project_dir);
      case 2: return read_config_into(reader, out.config);
      case 3: return read_into(reader, out.models);
      case 4: return read_into(reader, out.sql_tests);
      case 5: return read_into(reader, out.sql_scenarios);
      case 6: return read_into(reader, out.public_enums);
      case 7: return read_into(reader, out.public_constants);
      case 8: return read_into(reader, out.scope_index);
      case 9: return read_into(reader, out.custom_rules);
      case 10: return read_into(reader, out.custom_host);
      case 11: return read_into(reader, out.project_fingerprint);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ResolveRulesRequest& out) {
  static constexpr json::Field kFields[] = {
      {"version", 0, true}, {"config", 1, true}, {"custom_rules", 2, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.version);
      case 1: return read_config_into(reader, out.config);
      case 2: return read_into(reader, out.custom_rules);
    }
    detail::bad_slot(slot);
  });
}

namespace {

template <class Request>
std::expected<Request, json::Error> read_request(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) -> std::expected<Request, json::Error> {
    Request request;
    if (auto ok = read_into(reader, request); !ok) return std::unexpected(ok.error());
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
