// The `select_star_allow` globs of one evaluation as one set. They are compiled when a
// model first asks, then reused by every later model of the same evaluation.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "glob/glob_set.h"
#include "rilo/config/config.h"

namespace rilo {

class StarAllowance {
 public:
  // Every pattern of every entry, in configuration order, in the default matcher mode;
  // or the matcher's error text for the first pattern that does not compile. The result
  // of the first call is kept, so `config` must be the same in every call.
  const std::expected<glob::GlobSet, std::string>& paths(const RiloConfig& config) const;

 private:
  // Filled once; the evaluation context that holds this is otherwise read-only.
  mutable std::optional<std::expected<glob::GlobSet, std::string>> compiled_;
};

}  // namespace rilo
