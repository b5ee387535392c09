// The JSON form of custom rules and their host: one table per record drives its reader
// and its writer.
#include "json/record_fields.h"
#include "rilo/records/record_reader.h"
#include "rilo/records/record_writer.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// Each row pairs a JSON key with its member. Required rows must be present when a record is read;
// the others may be absent. The same table drives both reading and writing, so a key name cannot
// differ between the two.
constexpr auto kCustomRuleFields = record_fields(
    field("code", &CustomRule::code, Required),
    field("family", &CustomRule::family, Required),
    field("slug", &CustomRule::slug, Required),
    field("message", &CustomRule::message, Required),
    field("remediation", &CustomRule::remediation, Required),
    field("enabled_by_default", &CustomRule::enabled_by_default),
    field("implementation_fingerprint", &CustomRule::implementation_fingerprint, Required),
    field("source", &CustomRule::source),
    field("source_line", &CustomRule::source_line),
    field("source_column", &CustomRule::source_column),
    field("owner", &CustomRule::owner),
    field("project_wide", &CustomRule::project_wide),
    field("check_name", &CustomRule::check_name),
    field("test_case_count", &CustomRule::test_case_count));

// Every host field is required, so a host spec that lacks any key fails to read.
constexpr auto kCustomHostFields = record_fields(
    field("program", &CustomHostSpec::program, Required),
    field("arguments", &CustomHostSpec::arguments, Required),
    field("timeout_millis", &CustomHostSpec::timeout_millis, Required),
    field("runtime_version", &CustomHostSpec::runtime_version, Required),
    field("payload", &CustomHostSpec::payload, Required));

}  // namespace

// The readers only hand the matching table to the generic field reader, which fills `out` in
// place.
ReadResult read_into(json::Reader& reader, CustomRule& out) {
  return json::read_fields(reader, kCustomRuleFields, out);
}
ReadResult read_into(json::Reader& reader, CustomHostSpec& out) {
  return json::read_fields(reader, kCustomHostFields, out);
}

// `order` chooses declared or sorted key order for the written object.
void write_json(json::Writer& writer, const CustomRule& record, KeyOrder order) {
  json::write_fields(writer, kCustomRuleFields, record, order);
}
void write_json(json::Writer& writer, const CustomHostSpec& record, KeyOrder order) {
  json::write_fields(writer, kCustomHostFields, record, order);
}

}  // namespace rilo
