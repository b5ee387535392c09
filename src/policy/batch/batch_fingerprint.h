// The fingerprint of an analysis batch: the identity under which its results may be reused.
#pragma once

#include <span>
#include <string>

#include "policy/batch/batch.h"

namespace policy {

inline constexpr uint64_t kCacheIdentitySchema = 2;

// The hex SHA-256 of the canonical JSON of the request's object with its required
// capabilities sorted and de-duplicated, plus "cache_identity_schema" 2 and the sorted,
// de-duplicated "supported_capabilities". The text is streamed into the digest, so no
// tree of the inputs' facts is built. Writing cannot fail, hence no error.
std::string batch_fingerprint(const AnalysisBatchRequest& request,
                              std::span<const std::string> supported_capabilities);

}  // namespace policy
