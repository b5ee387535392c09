// Several globs asked as one: a path matches the set when any member matches it.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glob/error.h"
#include "glob/glob.h"
#include "glob/options.h"

namespace glob {

class GlobSet {
 public:
  GlobSet() = default;
  explicit GlobSet(std::vector<Glob> members) : members_(std::move(members)) {}

  // Compiles every pattern with the same options; the first member that fails is reported.
  static std::expected<GlobSet, SetError> compile(std::span<const std::string> patterns,
                                                  const Options& options = kDefaultOptions);

  bool is_match(std::string_view path) const;

  std::span<const Glob> members() const { return members_; }
  size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }

 private:
  std::vector<Glob> members_;
};

}  // namespace glob
