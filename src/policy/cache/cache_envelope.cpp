/*
 * Writes and reads the envelope of a cache file, {"identity":…,"schema":1,"value":…}. Writing
 * emits the keys in byte-wise order and takes the value from a CanonicalWriter, so the whole text
 * is canonical. Reading has two paths. current_envelope_value is a fast prefix match that only
 * accepts text in exactly the written form and returns the value's bytes without parsing.
 * read_cache_envelope parses any form strictly, after which is_current checks the head's schema
 * and identity.
 */
#include "policy/cache/cache_envelope.h"

#include <array>

#include "base/pass_error.h"
#include "json/canonical_cursor.h"
#include "json/fields.h"
#include "json/writer.h"

namespace policy {
namespace {

// Each slot value is the number kEnvelopeFields gives its key, and the switch in
// read_cache_envelope dispatches on it.
enum Slot : unsigned { kIdentity, kSchema, kValue };

constexpr std::array<json::Field, 3> kEnvelopeFields{{
    {"identity", kIdentity, true},
    {"schema", kSchema, true},
    {"value", kValue, true},
}};

}  // namespace

std::string cache_envelope(std::string_view identity, const CanonicalWriter& write_value) {
  std::string out;
  out.reserve(128);
  write_cache_envelope(out, identity, write_value);
  return out;
}

void write_cache_envelope(std::string& out, std::string_view identity,
                          const CanonicalWriter& write_value) {
  // Clearing first lets a caller reuse one buffer across many envelopes without the old text
  // leaking into the new one.
  out.clear();
  out += "{\"identity\":";
  json::append_string(out, identity);
  out += ",\"schema\":";
  json::append_number(out, kCacheEnvelopeSchema);
  out += ",\"value\":";
  write_canonical(write_value, out);
  out += '}';
}

std::expected<CacheEnvelopeHead, json::Error> read_cache_envelope(
    std::string_view text, const CacheValueReader& read_value) {
  return json::read_document(
      text, [&](json::Reader& reader) -> std::expected<CacheEnvelopeHead, json::Error> {
        CacheEnvelopeHead head;
        RETURN_IF_ERROR(json::read_record(
            reader, kEnvelopeFields, [&](unsigned slot) -> std::expected<void, json::Error> {
              switch (slot) {
                case kIdentity: return json::read_into(reader, head.identity);
                case kSchema: return json::read_into(reader, head.schema);
                // Only the value slot reaches here. Without a reader the value is skipped, so only
                // the head is returned.
                default: return read_value ? read_value(reader) : reader.skip_value();
              }
            }));
        return head;
      });
}

std::optional<std::string_view> current_envelope_value(std::string_view text,
                                                       std::string_view identity) {
  // The schema is written as the digit 1 below.
  static_assert(kCacheEnvelopeSchema == 1);
  // An identity that is not plain ASCII, or any mismatch in the prefix, sends the caller to the
  // strict reader.
  json::CanonicalCursor cursor(text);
  if (!json::is_plain_ascii(identity) || !cursor.literal("{\"identity\":\"") ||
      !cursor.literal(identity) || !cursor.literal("\",\"schema\":1,\"value\":") ||
      !text.ends_with('}')) {
    return std::nullopt;
  }
  const std::string_view value = cursor.rest();
  // This drops the final '}'. For identity "k" and text {"identity":"k","schema":1,"value":[1]},
  // the result is "[1]".
  return value.substr(0, value.size() - 1);
}

// Both fields must match; a right identity under another envelope schema is not current.
bool is_current(const CacheEnvelopeHead& head, std::string_view identity) {
  return head.schema == kCacheEnvelopeSchema && head.identity == identity;
}

}  // namespace policy
