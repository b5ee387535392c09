#include "glob/glob_set.h"

#include <algorithm>

namespace glob {

std::expected<GlobSet, SetError> GlobSet::compile(std::span<const std::string> patterns,
                                                  const Options& options) {
  std::vector<Glob> members;
  members.reserve(patterns.size());
  for (size_t index = 0; index < patterns.size(); ++index) {
    auto glob = Glob::compile(patterns[index], options);
    if (!glob) return std::unexpected(SetError{index, std::move(glob.error())});
    members.push_back(std::move(*glob));
  }
  return GlobSet(std::move(members));
}

bool GlobSet::is_match(std::string_view path) const {
  return std::any_of(members_.begin(), members_.end(),
                     [path](const Glob& glob) { return glob.is_match(path); });
}

}  // namespace glob
