#include "rilo/records/fault_json.h"

#include "base/pass_error.h"
#include "json/record_fields.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// Faults read back (cache files, custom-host answers) must carry every key.
constexpr auto kFaultFields = record_fields(
    field("code", &Fault::code, Required),
    field("path", &Fault::path, Required),
    field("line", &Fault::line, Required),
    field("column", &Fault::column, Required),
    field("message", &Fault::message, Required),
    field("remediation", &Fault::remediation, Required));

constexpr auto kResponseFields = record_fields(
    field("version", &EvaluateResponse::version),
    field("faults", &EvaluateResponse::faults),
    field("evaluated_models", &EvaluateResponse::evaluated_models),
    field("cache_hits", &EvaluateResponse::cache_hits),
    field("cache_misses", &EvaluateResponse::cache_misses),
    field("ruleset_fingerprint", &EvaluateResponse::ruleset_fingerprint));

}  // namespace

void write_json(json::Writer& writer, const Fault& fault, KeyOrder order) {
  json::write_fields(writer, kFaultFields, fault, order);
}

void write_json(json::Writer& writer, std::span<const Fault> faults, KeyOrder order) {
  writer.begin_array();
  for (const Fault& fault : faults) write_json(writer, fault, order);
  writer.end_array();
}

void write_json(json::Writer& writer, const EvaluateResponse& response) {
  json::write_fields(writer, kResponseFields, response, KeyOrder::Declared);
}

std::string fault_to_json(const Fault& fault) {
  std::string out;
  json::Writer writer(out);
  write_json(writer, fault);
  return out;
}

void append_faults_json(std::string& out, std::span<const Fault> faults, KeyOrder order) {
  json::Writer writer(out);
  write_json(writer, faults, order);
}

std::string faults_to_json(std::span<const Fault> faults) {
  std::string out;
  append_faults_json(out, faults);
  return out;
}

std::string response_to_json(const EvaluateResponse& response) {
  std::string out;
  json::Writer writer(out);
  write_json(writer, response);
  return out;
}

std::expected<void, json::Error> read_into(json::Reader& reader, Fault& out) {
  return json::read_fields(reader, kFaultFields, out);
}

std::expected<Fault, json::Error> read_fault(json::Reader& reader) {
  Fault fault;
  RETURN_IF_ERROR(read_into(reader, fault));
  return fault;
}

std::expected<std::vector<Fault>, json::Error> read_faults(json::Reader& reader) {
  std::vector<Fault> faults;
  RETURN_IF_ERROR(
      json::read_array(reader, [&] { return read_into(reader, faults.emplace_back()); }));
  return faults;
}

std::expected<std::vector<Fault>, json::Error> read_faults(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) { return read_faults(reader); });
}

}  // namespace rilo
