// The JSON form of a model and its parts: one table per record drives its reader and
// its writer.
#include "json/record_fields.h"
#include "rilo/records/record_reader.h"
#include "rilo/records/record_writer.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// Each entry pairs a JSON key with the member it is read into and written from, and entries follow
// the struct's member order. json::read_fields and json::write_fields are both driven by this one
// table, so a key added here is read and written at once.
constexpr auto kReferenceFields = record_fields(
    field("ref_kind", &Reference::ref_kind),
    field("ref_name", &Reference::ref_name),
    field("ref_package", &Reference::ref_package));

// Two entries point at Column::type, so either key fills the member on reading. The Alias presence
// marks `data_type` as a spelling accepted on input, not a second key to write.
constexpr auto kColumnFields = record_fields(
    field("name", &Column::name),
    field("type", &Column::type),
    field("data_type", &Column::type, Alias),
    field("nullable", &Column::nullable),
    field("audit_count", &Column::audit_count));

constexpr auto kDeclarationMemberFields = record_fields(
    field("name", &DeclarationMember::name),
    field("value", &DeclarationMember::value));

constexpr auto kDeclarationFields = record_fields(
    field("name", &Declaration::name),
    field("relative_path", &Declaration::relative_path),
    field("members", &Declaration::members),
    field("value", &Declaration::value),
    field("value_type", &Declaration::value_type),
    field("render_as", &Declaration::render_as));

// The member types range from strings and kept SQL strings to a JSON object, vectors of the
// records above, and counts. field() is given only the key and the member pointer, so how each is
// read and written follows from the member's type.
constexpr auto kModelFields = record_fields(
    field("name", &Model::name),
    field("relative_path", &Model::relative_path),
    field("query_sql", &Model::query_sql),
    field("authored_sql", &Model::authored_sql),
    field("config", &Model::config),
    field("references", &Model::references),
    field("columns", &Model::columns),
    field("enum_columns", &Model::enum_columns),
    field("enum_declarations", &Model::enum_declarations),
    field("constant_declarations", &Model::constant_declarations),
    field("declared_audit_count", &Model::declared_audit_count),
    field("targeting_test_count", &Model::targeting_test_count));

}  // namespace

// Each reader hands its record's table to json::read_fields and returns that ReadResult as is.
ReadResult read_into(json::Reader& reader, Reference& out) {
  return json::read_fields(reader, kReferenceFields, out);
}
ReadResult read_into(json::Reader& reader, Column& out) {
  return json::read_fields(reader, kColumnFields, out);
}
ReadResult read_into(json::Reader& reader, DeclarationMember& out) {
  return json::read_fields(reader, kDeclarationMemberFields, out);
}
ReadResult read_into(json::Reader& reader, Declaration& out) {
  return json::read_fields(reader, kDeclarationFields, out);
}
ReadResult read_into(json::Reader& reader, Model& out) {
  return json::read_fields(reader, kModelFields, out);
}

void write_json(json::Writer& writer, const Reference& record, KeyOrder order) {
  json::write_fields(writer, kReferenceFields, record, order);
}
void write_json(json::Writer& writer, const Column& record, KeyOrder order) {
  // Every model of a request lists its columns, and every cache identity writes them.
  writer.write_value([&](std::string& out) {
    // append_flat_record takes the key order as a template argument, so this run-time branch picks
    // one of two instantiations. The callback appends the column's object straight into the
    // writer's output string instead of going through write_fields.
    if (order == KeyOrder::Sorted) {
      json::append_flat_record<kColumnFields, KeyOrder::Sorted>(out, record);
    } else {
      json::append_flat_record<kColumnFields, KeyOrder::Declared>(out, record);
    }
  });
}
void write_json(json::Writer& writer, const DeclarationMember& record, KeyOrder order) {
  json::write_fields(writer, kDeclarationMemberFields, record, order);
}
void write_json(json::Writer& writer, const Declaration& record, KeyOrder order) {
  json::write_fields(writer, kDeclarationFields, record, order);
}
void write_json(json::Writer& writer, const Model& record, KeyOrder order) {
  json::write_fields(writer, kModelFields, record, order);
}

}  // namespace rilo
