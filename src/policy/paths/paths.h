// Repository-relative POSIX paths and the patterns that select them.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "glob/glob.h"
#include "glob/glob_set.h"
#include "policy/errors/lifecycle_error.h"

namespace policy {

// True for non-empty `/`-separated relative text without empty, `.` or `..` parts, without
// backslash or NUL, and without a drive-letter first part (`C:`, `c:x`).
bool canonical_posix_parts(std::string_view text);

std::expected<void, LifecycleError> validate_repository_path(std::string_view text);

// A pattern without `/` (other than `**`) names files at any depth, so it gets a `**/`
// prefix. Errors name the pattern as written.
std::expected<glob::Glob, LifecycleError> compile_pattern(std::string_view pattern);

std::expected<glob::GlobSet, LifecycleError> compile_paths(std::span<const std::string> patterns);

}  // namespace policy
