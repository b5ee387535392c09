/*
 * Compiles every `select_star_allow` path into one glob set on the first call to `paths`, then
 * hands back that stored result on every later call.
 */
#include "rilo/rules/model/star_allowance.h"

#include <utility>
#include <vector>

#include "base/pass_error.h"
#include "glob/options.h"

namespace rilo {
namespace {

std::expected<glob::GlobSet, std::string> compile_allowance(const RiloConfig& config) {
  std::vector<std::string> patterns;
  for (const SelectStarAllow& entry : config.select_star_allow) {
    patterns.insert(patterns.end(), entry.paths.begin(), entry.paths.end());
  }
  ASSIGN_OR_RETURN(glob::GlobSet set, glob::GlobSet::compile(patterns, glob::kDefaultOptions),
                   &glob::SetError::text);
  return set;
}

}  // namespace

const std::expected<glob::GlobSet, std::string>& StarAllowance::paths(
    const RiloConfig& config) const {
  // A failed compile is stored as well, so a bad pattern is not compiled again by later calls.
  if (!compiled_) compiled_.emplace(compile_allowance(config));
  return *compiled_;
}

}  // namespace rilo
