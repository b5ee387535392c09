// The JSON form of SQL test and scenario facts: one table per record drives its reader
// and its writer.
#include "json/record_fields.h"
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"
#include "rilo/records/record_writer.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// Each entry ties a JSON key to a member pointer, and a Required presence where given. The key
// strings here are the names used when reading and when writing, so renaming one changes both
// directions at once.
constexpr auto kParameterFields = record_fields(
    field("name", &SqlTestParameterFact::name, Required),
    field("type", &SqlTestParameterFact::type, Required),
    field("nullable", &SqlTestParameterFact::nullable, Required));

// A `null` value counts as given.
constexpr auto kParameterValueFields = record_fields(
    field("name", &SqlTestParameterValueFact::name, Required),
    field("type", &SqlTestParameterValueFact::type, Required),
    field("value", &SqlTestParameterValueFact::value, Required));

// kind is written and read by name through the DirectTestResourceKind overloads below, not as a
// number.
constexpr auto kTestedResourceFields = record_fields(
    field("kind", &TestedResource::kind, Required),
    field("name", &TestedResource::name, Required));

// Seven of the seventeen fields carry no Required presence: explicit_name, parent_name, case_name,
// case_index, case_fingerprint, parameter_schema and parameters. The other ten must be present for
// json::read_fields.
constexpr auto kSqlTestFields = record_fields(
    field("source_path", &SqlTestFact::source_path, Required),
    field("ownership_root", &SqlTestFact::ownership_root, Required),
    field("block_index", &SqlTestFact::block_index, Required),
    field("name", &SqlTestFact::name, Required),
    field("explicit_name", &SqlTestFact::explicit_name),
    field("parent_name", &SqlTestFact::parent_name),
    field("case_name", &SqlTestFact::case_name),
    field("case_index", &SqlTestFact::case_index),
    field("case_fingerprint", &SqlTestFact::case_fingerprint),
    field("parameter_schema", &SqlTestFact::parameter_schema),
    field("parameters", &SqlTestFact::parameters),
    field("mode", &SqlTestFact::mode, Required),
    field("expected_model_names", &SqlTestFact::expected_model_names, Required),
    field("assertion_names", &SqlTestFact::assertion_names, Required),
    field("assertion_target_model_names", &SqlTestFact::assertion_target_model_names, Required),
    field("target_model_names", &SqlTestFact::target_model_names, Required),
    field("tested_resources", &SqlTestFact::tested_resources, Required));

// Of the eight fields, only description carries no Required presence.
constexpr auto kSqlScenarioFields = record_fields(
    field("source_path", &SqlScenarioFact::source_path, Required),
    field("ownership_root", &SqlScenarioFact::ownership_root, Required),
    field("name", &SqlScenarioFact::name, Required),
    field("description", &SqlScenarioFact::description),
    field("expected_model_names", &SqlScenarioFact::expected_model_names, Required),
    field("assertion_names", &SqlScenarioFact::assertion_names, Required),
    field("assertion_target_model_names", &SqlScenarioFact::assertion_target_model_names,
          Required),
    field("target_model_names", &SqlScenarioFact::target_model_names, Required));

}  // namespace

// The mode is matched against the names in kSqlTestModeNames, so JSON carries it as a string,
// never as a number.
ReadResult read_into(json::Reader& reader, SqlTestMode& out) {
  return detail::read_enum_into(reader, kSqlTestModeNames, out);
}
// Same scheme as the mode: the kind is looked up by name in kDirectTestResourceKindNames.
ReadResult read_into(json::Reader& reader, DirectTestResourceKind& out) {
  return detail::read_enum_into(reader, kDirectTestResourceKindNames, out);
}
// Member reads are driven entirely by kParameterFields. A member added to the struct but not to
// the table is neither read nor written.
ReadResult read_into(json::Reader& reader, SqlTestParameterFact& out) {
  return json::read_fields(reader, kParameterFields, out);
}
ReadResult read_into(json::Reader& reader, SqlTestParameterValueFact& out) {
  return json::read_fields(reader, kParameterValueFields, out);
}
ReadResult read_into(json::Reader& reader, TestedResource& out) {
  return json::read_fields(reader, kTestedResourceFields, out);
}
ReadResult read_into(json::Reader& reader, SqlTestFact& out) {
  return json::read_fields(reader, kSqlTestFields, out);
}
ReadResult read_into(json::Reader& reader, SqlScenarioFact& out) {
  return json::read_fields(reader, kSqlScenarioFields, out);
}

// A scalar has no keys, so KeyOrder is ignored. The enum goes out as name(mode), the text the
// matching read_into looks up.
void write_json(json::Writer& writer, SqlTestMode mode, KeyOrder) { writer.string(name(mode)); }
void write_json(json::Writer& writer, DirectTestResourceKind kind, KeyOrder) {
  writer.string(name(kind));
}
// The caller's KeyOrder is handed to json::write_fields unchanged.
void write_json(json::Writer& writer, const SqlTestParameterFact& record, KeyOrder order) {
  json::write_fields(writer, kParameterFields, record, order);
}
void write_json(json::Writer& writer, const SqlTestParameterValueFact& record, KeyOrder order) {
  json::write_fields(writer, kParameterValueFields, record, order);
}
void write_json(json::Writer& writer, const TestedResource& record, KeyOrder order) {
  json::write_fields(writer, kTestedResourceFields, record, order);
}
// Writes from the same seventeen-entry table the SqlTestFact reader uses.
void write_json(json::Writer& writer, const SqlTestFact& record, KeyOrder order) {
  json::write_fields(writer, kSqlTestFields, record, order);
}
void write_json(json::Writer& writer, const SqlScenarioFact& record, KeyOrder order) {
  json::write_fields(writer, kSqlScenarioFields, record, order);
}

}  // namespace rilo
