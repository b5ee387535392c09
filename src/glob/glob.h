// One compiled glob, matched against whole paths, case-sensitively.
//
//   *        any run of characters (within one path part when the separator is literal)
//   ?        one character (never `/` when the separator is literal); a character is one
//            UTF-8 encoded code point, or one byte that starts no valid sequence
//   **       as a whole part (`**/x`, `a/**/b`, `a/**`, `**`): any number of parts, none
//            included, so `**/x` matches `x` and `a/**` everything below `a` (not `a`);
//            elsewhere (`a**`, and any run of three or more stars) it is a plain `*`
//   [...]    a class with ranges (`[a-z]`); `[!...]` and `[^...]` negate it; a `]` first
//            in the class and a `-` first or last are members; no named classes. With a
//            literal separator no class matches `/`.
//   {a,b}    alternatives, which may nest up to 32 deep and hold any syntax. An empty
//            alternative stands for nothing, not for the empty text: `{a,}` is `{a}`; a
//            group with no non-empty alternative (`{}`, `{,}`) is an error. A `**` at the
//            edge of an alternative counts as a whole part when the group stands at one.
//   \x       `x` itself, when the options enable escapes; otherwise `\` is a character
//
// Errors: an unclosed `[` or `{`, a `}` outside any group, a range whose end comes before
// its start, an escape at the very end, and nesting deeper than 32.
// Matching time is bounded by path length times pattern size for every pattern.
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
