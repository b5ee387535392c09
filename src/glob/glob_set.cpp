/*
 * Compiles patterns into a set of Globs and matches a path against each member in order.
 */
#include "glob/glob_set.h"

#include <algorithm>

#include "base/pass_error.h"

namespace glob {

std::expected<GlobSet, SetError> GlobSet::compile(std::span<const std::string> patterns,
                                                  const Options& options) {
  std::vector<Glob> members;
  members.reserve(patterns.size());
  for (size_t index = 0; index < patterns.size(); ++index) {
    // The failing Error is wrapped with its pattern's index, and compiling stops there.
    ASSIGN_OR_RETURN(Glob glob, Glob::compile(patterns[index], options),
                     [index](Error error) { return SetError{index, std::move(error)}; });
    members.push_back(std::move(glob));
  }
  return GlobSet(std::move(members));
}

bool GlobSet::is_match(std::string_view path) const {
  // Stops at the first matching member; an empty set matches no path.
  return std::any_of(members_.begin(), members_.end(),
                     [path](const Glob& glob) { return glob.is_match(path); });
}

}  // namespace glob
