/*
 * Writes SQL test parameters, parameter values, tested resources, tests and scenarios as JSON
 * objects. Each record has a constexpr array of FieldWriter entries in declared order, each
 * pairing a key with a captureless lambda that writes one member's value. sorted_positions derives
 * from each array, at compile time, the index order that puts the keys in byte-wise order. Each
 * write_json hands both arrays and the caller's KeyOrder to detail::write_record. Members that are
 * records or lists of records call write_json again with the same KeyOrder, so a whole tree
 * follows one key order.
 */
#include "rilo/records/write_support.h"

namespace rilo {
namespace {

using detail::FieldWriter;
using W = json::Writer;
using P = SqlTestParameterFact;
using V = SqlTestParameterValueFact;
using T = SqlTestFact;
using S = SqlScenarioFact;

// The declared size must equal the entry count. Missing trailing entries would be
// value-initialised with an empty key and a null write pointer, and write_record visits all N
// slots.
constexpr std::array<FieldWriter<P>, 3> kParameterFields{{
    {"name", [](W& w, const P& p, KeyOrder) { w.string(p.name); }},
    {"type", [](W& w, const P& p, KeyOrder) { w.string(p.type); }},
    {"nullable", [](W& w, const P& p, KeyOrder) { w.boolean(p.nullable); }},
}};

// value goes through Writer::value, the same call write_object uses for each json::Object member.
constexpr std::array<FieldWriter<V>, 3> kParameterValueFields{{
    {"name", [](W& w, const V& v, KeyOrder) { w.string(v.name); }},
    {"type", [](W& w, const V& v, KeyOrder) { w.string(v.type); }},
    {"value", [](W& w, const V& v, KeyOrder) { w.value(v.value); }},
}};

// kind is written as name(r.kind), the text form, not the enum's number.
constexpr std::array<FieldWriter<TestedResource>, 2> kTestedResourceFields{{
    {"kind", [](W& w, const TestedResource& r, KeyOrder) { w.string(name(r.kind)); }},
    {"name", [](W& w, const TestedResource& r, KeyOrder) { w.string(r.name); }},
}};

// Every one of the 17 keys is written on every call; optional members appear with a null value
// rather than being left out.
constexpr std::array<FieldWriter<T>, 17> kSqlTestFields{{
    {"source_path", [](W& w, const T& t, KeyOrder) { w.string(t.source_path); }},
    {"ownership_root", [](W& w, const T& t, KeyOrder) { w.string(t.ownership_root); }},
    {"block_index", [](W& w, const T& t, KeyOrder) { w.number(t.block_index); }},
    {"name", [](W& w, const T& t, KeyOrder) { w.string(t.name); }},
    {"explicit_name",
     [](W& w, const T& t, KeyOrder) { detail::write_optional(w, t.explicit_name); }},
    {"parent_name", [](W& w, const T& t, KeyOrder) { detail::write_optional(w, t.parent_name); }},
    {"case_name", [](W& w, const T& t, KeyOrder) { detail::write_optional(w, t.case_name); }},
    {"case_index", [](W& w, const T& t, KeyOrder) { detail::write_optional(w, t.case_index); }},
    {"case_fingerprint",
     [](W& w, const T& t, KeyOrder) { detail::write_optional(w, t.case_fingerprint); }},
    {"parameter_schema",
     [](W& w, const T& t, KeyOrder o) { write_json(w, t.parameter_schema, o); }},
    {"parameters", [](W& w, const T& t, KeyOrder o) { write_json(w, t.parameters, o); }},
    {"mode", [](W& w, const T& t, KeyOrder) { w.string(name(t.mode)); }},
    {"expected_model_names",
     [](W& w, const T& t, KeyOrder) { detail::write_strings(w, t.expected_model_names); }},
    {"assertion_names",
     [](W& w, const T& t, KeyOrder) { detail::write_strings(w, t.assertion_names); }},
    {"assertion_target_model_names",
     [](W& w, const T& t, KeyOrder) { detail::write_strings(w, t.assertion_target_model_names); }},
    {"target_model_names",
     [](W& w, const T& t, KeyOrder) { detail::write_strings(w, t.target_model_names); }},
    {"tested_resources",
     [](W& w, const T& t, KeyOrder o) { write_json(w, t.tested_resources, o); }},
}};

constexpr std::array<FieldWriter<S>, 8> kSqlScenarioFields{{
    {"source_path", [](W& w, const S& s, KeyOrder) { w.string(s.source_path); }},
    {"ownership_root", [](W& w, const S& s, KeyOrder) { w.string(s.ownership_root); }},
    {"name", [](W& w, const S& s, KeyOrder) { w.string(s.name); }},
    {"description", [](W& w, const S& s, KeyOrder) { detail::write_optional(w, s.description); }},
    {"expected_model_names",
     [](W& w, const S& s, KeyOrder) { detail::write_strings(w, s.expected_model_names); }},
    {"assertion_names",
     [](W& w, const S& s, KeyOrder) { detail::write_strings(w, s.assertion_names); }},
    {"assertion_target_model_names",
     [](W& w, const S& s, KeyOrder) { detail::write_strings(w, s.assertion_target_model_names); }},
    {"target_model_names",
     [](W& w, const S& s, KeyOrder) { detail::write_strings(w, s.target_model_names); }},
}};

// Each array maps output position to table index. For kParameterFields, with keys "name", "type"
// and "nullable", it is {0, 2, 1}, because "name" < "nullable" < "type" byte-wise. For
// kTestedResourceFields it is {0, 1}.
constexpr auto kParameterSorted = detail::sorted_positions(kParameterFields);
constexpr auto kParameterValueSorted = detail::sorted_positions(kParameterValueFields);
constexpr auto kTestedResourceSorted = detail::sorted_positions(kTestedResourceFields);
constexpr auto kSqlTestSorted = detail::sorted_positions(kSqlTestFields);
constexpr auto kSqlScenarioSorted = detail::sorted_positions(kSqlScenarioFields);

}  // namespace

// With KeyOrder::Declared the keys come out as kParameterFields lists them; with any other order
// they follow kParameterSorted.
void write_json(json::Writer& writer, const SqlTestParameterFact& record, KeyOrder order) {
  detail::write_record(writer, record, kParameterFields, kParameterSorted, order);
}

void write_json(json::Writer& writer, const SqlTestParameterValueFact& record, KeyOrder order) {
  detail::write_record(writer, record, kParameterValueFields, kParameterValueSorted, order);
}

void write_json(json::Writer& writer, const TestedResource& record, KeyOrder order) {
  detail::write_record(writer, record, kTestedResourceFields, kTestedResourceSorted, order);
}

void write_json(json::Writer& writer, const SqlTestFact& record, KeyOrder order) {
  detail::write_record(writer, record, kSqlTestFields, kSqlTestSorted, order);
}

void write_json(json::Writer& writer, const SqlScenarioFact& record, KeyOrder order) {
  detail::write_record(writer, record, kSqlScenarioFields, kSqlScenarioSorted, order);
}

}  // namespace rilo
