/*
 * Writes json::Value trees and byte strings in canonical form and hashes that text to get
 * fingerprints.
 */
#include "policy/canonical/canonical.h"

#include "json/writer.h"
#include "policy/canonical/digest.h"

namespace policy {

void append_canonical_json(std::string& out, const json::Value& value) {
  json::append_value(out, value);
}

std::string canonical_json(const json::Value& value) {
  std::string out;
  out.reserve(128);
  append_canonical_json(out, value);
  return out;
}

void append_canonical_bytes(std::string& out, std::string_view bytes) {
  // Reserves for the worst case: up to three digits and a comma per byte, plus the two brackets.
  out.reserve(out.size() + 2 + bytes.size() * 4);
  out.push_back('[');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out.push_back(',');
    json::append_number(out, uint64_t{static_cast<unsigned char>(bytes[i])});
  }
  out.push_back(']');
}

std::string fingerprint(const json::Value& value) { return sha256_hex(canonical_json(value)); }

// The fingerprint of "ab" is the SHA-256 of the text "[97,98]", not of the raw bytes, so it
// differs from sha256_hex("ab").
std::string fingerprint_bytes(std::string_view bytes) {
  std::string text;
  append_canonical_bytes(text, bytes);
  return sha256_hex(text);
}

}  // namespace policy
