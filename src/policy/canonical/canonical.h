// Canonical JSON: compact, object keys in byte-wise order at every depth, array order
// kept. Fingerprints are the SHA-256 of it.
#pragma once

#include <string>
#include <string_view>

#include "json/value.h"

namespace policy {

// Objects of a json::Value are already ordered byte-wise, so writing the tree is the
// canonical form. Writing cannot fail: every tree has a JSON form.
void append_canonical_json(std::string& out, const json::Value& value);
std::string canonical_json(const json::Value& value);

// A byte string is written as an array of its byte values: "ab" -> [97,98].
void append_canonical_bytes(std::string& out, std::string_view bytes);

// The hex SHA-256 of the canonical JSON of a tree, or of a byte string.
std::string fingerprint(const json::Value& value);
std::string fingerprint_bytes(std::string_view bytes);

}  // namespace policy
