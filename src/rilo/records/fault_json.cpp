#include "rilo/records/fault_json.h"

#include "json/fields.h"
#include "rilo/records/read_support.h"
#include "rilo/records/write_support.h"

namespace rilo {
namespace {

using W = json::Writer;

constexpr std::array<detail::FieldWriter<Fault>, 6> kFaultFields{{
    {"code", [](W& w, const Fault& f, KeyOrder) { w.string(f.code); }},
    {"path", [](W& w, const Fault& f, KeyOrder) { w.string(f.path); }},
    {"line", [](W& w, const Fault& f, KeyOrder) { w.number(f.line); }},
    {"column", [](W& w, const Fault& f, KeyOrder) { w.number(f.column); }},
    {"message", [](W& w, const Fault& f, KeyOrder) { w.string(f.message); }},
    {"remediation", [](W& w, const Fault& f, KeyOrder) { w.string(f.remediation); }},
}};
constexpr auto kFaultSorted = detail::sorted_positions(kFaultFields);

}  // namespace

void write_json(json::Writer& writer, const Fault& fault, KeyOrder order) {
  detail::write_record(writer, fault, kFaultFields, kFaultSorted, order);
}

void write_json(json::Writer& writer, std::span<const Fault> faults, KeyOrder order) {
  writer.begin_array();
  for (const Fault& fault : faults) write_json(writer, fault, order);
  writer.end_array();
}

void write_json(json::Writer& writer, const EvaluateResponse& response) {
  writer.begin_object().key("version").number(uint64_t{response.version}).key("faults");
  write_json(writer, std::span<const Fault>(response.faults));
  writer.key("evaluated_models").number(response.evaluated_models)
      .key("cache_hits").number(response.cache_hits)
      .key("cache_misses").number(response.cache_misses)
      .key("ruleset_fingerprint").string(response.ruleset_fingerprint)
      .end_object();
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
  static constexpr json::Field kFields[] = {{"code", 0, true},   {"path", 1, true},
                                            {"line", 2, true},   {"column", 3, true},
                                            {"message", 4, true}, {"remediation", 5, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> std::expected<void, json::Error> {
    switch (slot) {
      case 0: return json::read_into(reader, out.code);
      case 1: return json::read_into(reader, out.path);
      case 2: return json::read_into(reader, out.line);
      case 3: return json::read_into(reader, out.column);
      case 4: return json::read_into(reader, out.message);
      case 5: return json::read_into(reader, out.remediation);
    }
    detail::bad_slot(slot);
  });
}

std::expected<Fault, json::Error> read_fault(json::Reader& reader) {
  Fault fault;
  if (auto ok = read_into(reader, fault); !ok) return std::unexpected(ok.error());
  return fault;
}

std::expected<std::vector<Fault>, json::Error> read_faults(json::Reader& reader) {
  std::vector<Fault> faults;
  auto ok = json::read_array(
      reader, [&] { return read_into(reader, faults.emplace_back()); });
  if (!ok) return std::unexpected(ok.error());
  return faults;
}

std::expected<std::vector<Fault>, json::Error> read_faults(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) { return read_faults(reader); });
}

std::expected<std::vector<Fault>, json::Error> faults_from_value(const json::Value& value) {
  // Faults are few and small, so going through text costs little and keeps one strict
  // reader; error positions then refer to the compact form of the tree.
  const std::string text = json::to_json(value);
  return read_faults(std::string_view(text));
}

}  // namespace rilo
