// Checks of configured project-relative directory paths (layout levels, domain roots,
// the SQL test pipeline directory).
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace rilo {

// Fails with "{label} entries must be normalized project-relative paths".
std::expected<void, std::string> validate_relative_path(std::string_view path,
                                                        std::string_view label);

// Fails with "{label} entries must not overlap: {a}, {b}" for the first pair (in the
// order of the list) where one entry lies below the other.
std::expected<void, std::string> validate_non_overlapping_paths(std::span<const std::string> paths,
                                                                std::string_view label);

}  // namespace rilo
