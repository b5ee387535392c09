// The grammar of SQL test names: <subject>__<behavior>, in file names and TEST headers.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace rilo::project {

// A name whose slug is a placeholder ("test", "case", "works", "basic", "scenario",
// "case_" and digits) rather than a behaviour.
bool generic(std::string_view text);

// Lower-case ASCII letters, digits and "_", starting with a letter and not ending in "_".
bool canonical_identity(std::string_view text);

struct StructuredName {
  std::string_view subject;
  std::string_view behavior;
};

// The longest of `subjects` that the text begins with, followed by "__" and at least one
// character, is the subject; else the text splits at its first "__". Both parts are
// trimmed, and there is a result only when neither is empty.
std::optional<StructuredName> structured_name(std::string_view text,
                                              std::span<const std::string_view> subjects);

}  // namespace rilo::project
