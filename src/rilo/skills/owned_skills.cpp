/*
 * Adapts the policy library's skill rendering and freshness check to this product's fixed owner
 * and identity. It turns the library's error into display text and its freshness enum into a
 * stable word.
 */
#include "rilo/skills/owned_skills.h"

#include "base/pass_error.h"
#include "policy/skills/skills.h"

namespace rilo {

std::expected<std::string, std::string> render_owned_skill(std::string_view content,
                                                           std::string_view input_fingerprint) {
  // ASSIGN_OR_RETURN returns early with the error mapped through LifecycleError::display;
  // otherwise rendered holds the document.
  ASSIGN_OR_RETURN(
      std::string rendered,
      policy::render_owned_skill(kSkillOwner, kSkillIdentity, input_fingerprint, content),
      &policy::LifecycleError::display);
  return rendered;
}

std::string_view skill_freshness(std::optional<std::string_view> content,
                                 std::string_view input_fingerprint) {
  switch (policy::skill_freshness(content, kSkillOwner, kSkillIdentity, input_fingerprint)) {
    case policy::SkillFreshness::Fresh: return "fresh";
    case policy::SkillFreshness::Missing: return "missing";
    case policy::SkillFreshness::Unowned: return "unowned";
    case policy::SkillFreshness::Stale: return "stale";
    case policy::SkillFreshness::Divergent: return "divergent";
    case policy::SkillFreshness::Malformed: return "malformed";
  }
  // Reached only for a value outside the listed enumerators, which is then reported as malformed.
  return "malformed";
}

}  // namespace rilo
