// One compiled glob. Syntax: `*` any run of characters, `?` one character, `**` as a
// whole path part any number of parts (none included), `[...]`/`[!...]`/`[^...]` classes
// with ranges, `{a,b}` alternatives (nestable), `\` escapes when the options allow it; every
// other character matches itself, case-sensitively. A glob matches only whole paths.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "glob/bit_matcher.h"
#include "glob/error.h"
#include "glob/options.h"
#include "glob/program.h"

namespace glob {

class Glob {
 public:
  static std::expected<Glob, Error> compile(std::string_view pattern,
                                            const Options& options = kDefaultOptions);

  bool is_match(std::string_view path) const;

  const std::string& pattern() const { return pattern_; }

 private:
  Glob() = default;

  std::string pattern_;
  // Literal text every match must begin and end with; checked before the automaton runs.
  std::string required_prefix_;
  std::string required_suffix_;
  // Set when the pattern is plain text: then equality with required_prefix_ decides.
  bool is_literal_ = false;
  Program program_;
  // Present for programs short enough for one word, which is nearly every real pattern.
  std::optional<BitMatcher> bit_matcher_;
};

}  // namespace glob
