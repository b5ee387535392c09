/*
 * Writes the model records as JSON objects from tables of key and writer lambda, one entry per
 * written member, listed in the struct's member order. For each table a companion is derived at
 * compile time with detail::sorted_positions. detail::write_record receives the record, the table,
 * that companion and the KeyOrder of the call. Lambdas for nested records, and arrays of them,
 * pass the KeyOrder on to write_json, so a sorted write reaches into references, columns,
 * declarations and their members; scalar lambdas ignore it.
 */
#include "rilo/records/write_support.h"

namespace rilo {
namespace {

using detail::FieldWriter;
using W = json::Writer;

constexpr std::array<FieldWriter<Reference>, 3> kReferenceFields{{
    {"ref_kind", [](W& w, const Reference& r, KeyOrder) { w.string(r.ref_kind); }},
    {"ref_name", [](W& w, const Reference& r, KeyOrder) { w.string(r.ref_name); }},
    {"ref_package",
     [](W& w, const Reference& r, KeyOrder) { detail::write_optional(w, r.ref_package); }},
}};

// Only `type` is written, so a column read from `data_type` comes back out under `type`. The table
// holds four entries against the five keys the reader accepts.
constexpr std::array<FieldWriter<Column>, 4> kColumnFields{{
    {"name", [](W& w, const Column& c, KeyOrder) { w.string(c.name); }},
    {"type", [](W& w, const Column& c, KeyOrder) { w.string(c.type); }},
    {"nullable", [](W& w, const Column& c, KeyOrder) { detail::write_optional(w, c.nullable); }},
    {"audit_count", [](W& w, const Column& c, KeyOrder) { w.number(uint64_t{c.audit_count}); }},
}};

constexpr std::array<FieldWriter<DeclarationMember>, 2> kDeclarationMemberFields{{
    {"name", [](W& w, const DeclarationMember& m, KeyOrder) { w.string(m.name); }},
    {"value", [](W& w, const DeclarationMember& m, KeyOrder) { w.value(m.value); }},
}};

constexpr std::array<FieldWriter<Declaration>, 6> kDeclarationFields{{
    {"name", [](W& w, const Declaration& d, KeyOrder) { w.string(d.name); }},
    {"relative_path", [](W& w, const Declaration& d, KeyOrder) { w.string(d.relative_path); }},
    {"members", [](W& w, const Declaration& d, KeyOrder o) { write_json(w, d.members, o); }},
    {"value", [](W& w, const Declaration& d, KeyOrder) { w.value(d.value); }},
    {"value_type",
     [](W& w, const Declaration& d, KeyOrder) { detail::write_optional(w, d.value_type); }},
    {"render_as",
     [](W& w, const Declaration& d, KeyOrder) { detail::write_optional(w, d.render_as); }},
}};

constexpr std::array<FieldWriter<Model>, 12> kModelFields{{
    {"name", [](W& w, const Model& m, KeyOrder) { w.string(m.name); }},
    {"relative_path", [](W& w, const Model& m, KeyOrder) { w.string(m.relative_path); }},
    {"query_sql", [](W& w, const Model& m, KeyOrder) { w.string(m.query_sql); }},
    {"authored_sql", [](W& w, const Model& m, KeyOrder) { w.string(m.authored_sql); }},
    {"config", [](W& w, const Model& m, KeyOrder) { detail::write_object(w, m.config); }},
    {"references", [](W& w, const Model& m, KeyOrder o) { write_json(w, m.references, o); }},
    {"columns", [](W& w, const Model& m, KeyOrder o) { write_json(w, m.columns, o); }},
    {"enum_columns",
     [](W& w, const Model& m, KeyOrder) { detail::write_strings(w, m.enum_columns); }},
    {"enum_declarations",
     [](W& w, const Model& m, KeyOrder o) { write_json(w, m.enum_declarations, o); }},
    {"constant_declarations",
     [](W& w, const Model& m, KeyOrder o) { write_json(w, m.constant_declarations, o); }},
    {"declared_audit_count",
     [](W& w, const Model& m, KeyOrder) { w.number(uint64_t{m.declared_audit_count}); }},
    {"targeting_test_count",
     [](W& w, const Model& m, KeyOrder) { w.number(uint64_t{m.targeting_test_count}); }},
}};

// Each is derived once, at compile time, from its table. The std::array sizes above must equal the
// entry counts: more entries fail to compile, and fewer leave default-initialised entries at the
// end.
constexpr auto kReferenceSorted = detail::sorted_positions(kReferenceFields);
constexpr auto kColumnSorted = detail::sorted_positions(kColumnFields);
constexpr auto kDeclarationMemberSorted = detail::sorted_positions(kDeclarationMemberFields);
constexpr auto kDeclarationSorted = detail::sorted_positions(kDeclarationFields);
constexpr auto kModelSorted = detail::sorted_positions(kModelFields);

}  // namespace

// Each write_json here is a thin call into detail::write_record with the matching pair of tables,
// and the order passed in chooses between declared and sorted key order.
void write_json(json::Writer& writer, const Reference& record, KeyOrder order) {
  detail::write_record(writer, record, kReferenceFields, kReferenceSorted, order);
}

void write_json(json::Writer& writer, const Column& record, KeyOrder order) {
  detail::write_record(writer, record, kColumnFields, kColumnSorted, order);
}

void write_json(json::Writer& writer, const DeclarationMember& record, KeyOrder order) {
  detail::write_record(writer, record, kDeclarationMemberFields, kDeclarationMemberSorted, order);
}

void write_json(json::Writer& writer, const Declaration& record, KeyOrder order) {
  detail::write_record(writer, record, kDeclarationFields, kDeclarationSorted, order);
}

void write_json(json::Writer& writer, const Model& record, KeyOrder order) {
  detail::write_record(writer, record, kModelFields, kModelSorted, order);
}

}  // namespace rilo
