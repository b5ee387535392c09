// The product's owned skill documents: owner "vantrel", generator "vantrel-rilo".
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace rilo {

inline constexpr std::string_view kSkillOwner = "vantrel";
inline constexpr std::string_view kSkillIdentity = "vantrel-rilo";

// The document with its ownership marker, or the library error's text.
std::expected<std::string, std::string> render_owned_skill(std::string_view content,
                                                           std::string_view input_fingerprint);

// "fresh", "missing", "unowned", "stale", "divergent" or "malformed"; a document that
// does not exist is nullopt.
std::string_view skill_freshness(std::optional<std::string_view> content,
                                 std::string_view input_fingerprint);

}  // namespace rilo
