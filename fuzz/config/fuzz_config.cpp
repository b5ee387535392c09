// Fuzz target for reading the `rilo` table of vantrel_project.toml.
// Properties: no crash, hang or sanitizer report on any input; a table that reads
// writes back to JSON that reads as the same configuration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/fields.h"
#include "rilo/config/config_json.h"
#include "rilo/config/toml_config.h"
#include "rilo/config/validate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto config = rilo::config_from_toml(text, "vantrel_project.toml");
  if (!config) return 0;
  (void)rilo::validate(*config);
  const std::string written = rilo::config_json(*config);
  auto again = json::read_document(written, [](json::Reader& r) { return rilo::read_config(r); });
  if (!again || rilo::config_json(*again) != written) std::abort();
  return 0;
}
