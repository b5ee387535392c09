// Fuzz target for the JSON reader and the records read from request texts.
// Properties: no crash, hang or sanitizer report on any input; every value that reads
// writes back to a text that reads to the same value and writes identically.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/fields.h"
#include "json/writer.h"
#include "policy/skills/skills.h"
#include "rilo/records/fault_json.h"
#include "rilo/records/request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto value = json::read_document(text, [](json::Reader& r) { return r.read_value(); });
  if (value) {
    const std::string written = json::to_json(*value);
    auto again = json::read_document(written, [](json::Reader& r) { return r.read_value(); });
    if (!again || json::to_json(*again) != written) std::abort();
  }

  (void)rilo::read_evaluate_request(text);
  (void)rilo::read_resolve_rules_request(text);
  (void)json::read_document(text, [](json::Reader& r) { return rilo::read_faults(r); });
  (void)policy::skill_freshness(text, "vantrel", "vantrel-rilo", "inputs");
  return 0;
}
