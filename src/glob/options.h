// The two option sets the matcher is used with.
#pragma once

namespace glob {

struct Options {
  // When set, `/` is matched only by a literal `/`: `*`, `?` and classes stay inside one path part.
  bool literal_separator = false;
  // When set, `\` makes the next character literal; otherwise `\` is an ordinary character.
  bool backslash_escape = true;
};

// Threshold overrides and star allowances: `*` and `?` cross `/`, `\` escapes.
inline constexpr Options kDefaultOptions{.literal_separator = false, .backslash_escape = true};

// Repository path patterns: `/` is literal and `\` has no special meaning.
inline constexpr Options kRepositoryPathOptions{.literal_separator = true,
                                                .backslash_escape = false};

}  // namespace glob
