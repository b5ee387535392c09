/*
 * Writes custom rules and host specs from tables that pair each key name with a lambda emitting
 * one member. sorted_positions, computed at compile time, gives the order in which to visit the
 * rows for sorted output. write_record walks either the declared rows or that order. Every row
 * leaves its KeyOrder argument unused.
 */
#include "rilo/records/write_support.h"

namespace rilo {
namespace {

using detail::FieldWriter;
using W = json::Writer;
using R = CustomRule;
using H = CustomHostSpec;

// One row per CustomRule member, in declaration order. source goes through write_optional, and
// test_case_count is widened to uint64_t to match the position fields.
constexpr std::array<FieldWriter<R>, 14> kCustomRuleFields{{
    {"code", [](W& w, const R& r, KeyOrder) { w.string(r.code); }},
    {"family", [](W& w, const R& r, KeyOrder) { w.string(r.family); }},
    {"slug", [](W& w, const R& r, KeyOrder) { w.string(r.slug); }},
    {"message", [](W& w, const R& r, KeyOrder) { w.string(r.message); }},
    {"remediation", [](W& w, const R& r, KeyOrder) { w.string(r.remediation); }},
    {"enabled_by_default", [](W& w, const R& r, KeyOrder) { w.boolean(r.enabled_by_default); }},
    {"implementation_fingerprint",
     [](W& w, const R& r, KeyOrder) { w.string(r.implementation_fingerprint); }},
    {"source", [](W& w, const R& r, KeyOrder) { detail::write_optional(w, r.source); }},
    {"source_line", [](W& w, const R& r, KeyOrder) { w.number(r.source_line); }},
    {"source_column", [](W& w, const R& r, KeyOrder) { w.number(r.source_column); }},
    {"owner", [](W& w, const R& r, KeyOrder) { w.string(r.owner); }},
    {"project_wide", [](W& w, const R& r, KeyOrder) { w.boolean(r.project_wide); }},
    {"check_name", [](W& w, const R& r, KeyOrder) { w.string(r.check_name); }},
    {"test_case_count", [](W& w, const R& r, KeyOrder) { w.number(uint64_t{r.test_case_count}); }},
}};

// arguments are written as an array of strings, and payload as its JSON value unchanged.
constexpr std::array<FieldWriter<H>, 5> kCustomHostFields{{
    {"program", [](W& w, const H& h, KeyOrder) { w.string(h.program); }},
    {"arguments", [](W& w, const H& h, KeyOrder) { detail::write_strings(w, h.arguments); }},
    {"timeout_millis", [](W& w, const H& h, KeyOrder) { w.number(h.timeout_millis); }},
    {"runtime_version", [](W& w, const H& h, KeyOrder) { w.string(h.runtime_version); }},
    {"payload", [](W& w, const H& h, KeyOrder) { w.value(h.payload); }},
}};

// The rows' positions taken in key order, computed once; for the host that order is arguments,
// payload, program, runtime_version, timeout_millis.
constexpr auto kCustomRuleSorted = detail::sorted_positions(kCustomRuleFields);
constexpr auto kCustomHostSorted = detail::sorted_positions(kCustomHostFields);

}  // namespace

// `order` picks between walking the rows as declared and walking the sorted positions.
void write_json(json::Writer& writer, const CustomRule& record, KeyOrder order) {
  detail::write_record(writer, record, kCustomRuleFields, kCustomRuleSorted, order);
}

void write_json(json::Writer& writer, const CustomHostSpec& record, KeyOrder order) {
  detail::write_record(writer, record, kCustomHostFields, kCustomHostSorted, order);
}

}  // namespace rilo
