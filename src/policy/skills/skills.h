// Owned skill documents: generated text files that end in one ownership marker line
// naming the owner, the generator, the fingerprint of its inputs and a fingerprint of
// the document itself.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "policy/errors/lifecycle_error.h"

namespace policy {

// The current marker (schema 2).
struct SkillOwnership {
  uint32_t schema = 2;
  std::string owner;
  std::string identity;
  std::string input_fingerprint;
  std::string content_fingerprint;
};

enum class SkillFreshness { Fresh, Missing, Unowned, Stale, Divergent, Malformed };

// The variant name: "Fresh", "Missing", ...
std::string_view to_string(SkillFreshness freshness);

inline constexpr std::string_view kSkillMarkerPrefix = "<!-- orvik-policy-skill-owner: ";
inline constexpr std::string_view kSkillMarkerSuffix = " -->";

// The marker line: prefix, canonical JSON of the ownership, suffix.
std::expected<std::string, LifecycleError> marker(const SkillOwnership& ownership);

// The document, a line feed unless it is non-empty and already ends in one, the line
// and a line feed.
std::string append_marker(std::string_view document, std::string_view line);

// `text` with the last occurrence of `old_piece` replaced; nullopt when it is absent.
std::optional<std::string> replace_last(std::string_view text, std::string_view old_piece,
                                        std::string_view new_piece);

struct ParsedMarker {
  // Absent for a legacy (schema 1) marker.
  std::optional<SkillOwnership> ownership;
  // The marker line as it stands in the document (without a trailing carriage return).
  std::string line;
};

// The document's one valid marker, or nullopt (none, several, or not well formed).
std::optional<ParsedMarker> parse_marker(std::string_view document);

std::expected<std::string, LifecycleError> render_owned_skill(std::string_view owner,
                                                              std::string_view identity,
                                                              std::string_view input_fingerprint,
                                                              std::string_view document);

// `document` is nullopt when the document does not exist.
SkillFreshness skill_freshness(std::optional<std::string_view> document, std::string_view owner,
                               std::string_view identity, std::string_view input_fingerprint);

}  // namespace policy
