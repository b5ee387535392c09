// The content of a cache file: the identity a value was computed under, the envelope
// format and the value, as canonical JSON {"identity":…,"schema":1,"value":…}.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"
#include "json/reader.h"
#include "policy/canonical/canonical_writer.h"

namespace policy {

inline constexpr uint64_t kCacheEnvelopeSchema = 1;

// The envelope text around the value that `write_value` appends in canonical form.
std::string cache_envelope(std::string_view identity, const CanonicalWriter& write_value);
// The same, written into `out` in place of what it held (so a writer of many envelopes
// reuses one buffer).
void write_cache_envelope(std::string& out, std::string_view identity,
                          const CanonicalWriter& write_value);

struct CacheEnvelopeHead {
  uint64_t schema = 0;
  std::string identity;
};

// Reads the value with the reader positioned on it; it must consume exactly that value.
// An empty reader skips it.
using CacheValueReader = std::function<std::expected<void, json::Error>(json::Reader&)>;

// Reads a whole envelope strictly: the three keys required, unknown and repeated keys
// rejected, nothing but white space after it. `read_value` is called once when the value
// is reached; on an error whatever it stored must be discarded.
std::expected<CacheEnvelopeHead, json::Error> read_cache_envelope(
    std::string_view text, const CacheValueReader& read_value);

// The value of an envelope exactly as write_cache_envelope writes it for `identity`,
// schema 1: the bytes of the value, to be read in full. nullopt when the text is in any
// other form, a different identity included; read_cache_envelope judges it then.
std::optional<std::string_view> current_envelope_value(std::string_view text,
                                                       std::string_view identity);

// Whether an envelope holds a value of this format computed under `identity` (compared
// byte for byte).
bool is_current(const CacheEnvelopeHead& head, std::string_view identity);

}  // namespace policy
