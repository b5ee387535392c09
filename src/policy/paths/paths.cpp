/*
 * Checks that text is a relative, `/`-separated repository path and turns path patterns into
 * globs. compile_pattern applies the same path check before the glob compiler, and compile_paths
 * gathers the compiled patterns into one set, stopping at the first bad one.
 */
#include "policy/paths/paths.h"

#include <vector>

#include "base/ascii.h"
#include "base/pass_error.h"

namespace policy {
namespace {

bool is_canonical_part(std::string_view part) {
  return !part.empty() && part != "." && part != "..";
}

bool is_drive_letter_part(std::string_view part) {
  return part.size() >= 2 && base::is_ascii_letter(part[0]) && part[1] == ':';
}

}  // namespace

bool canonical_posix_parts(std::string_view text) {
  // Empty or absolute text is rejected.
  if (text.empty() || text.front() == '/') return false;
  if (text.find('\\') != std::string_view::npos || text.find('\0') != std::string_view::npos) {
    return false;
  }
  // With no slash, first_end is npos and substr keeps the whole text, so a lone "C:" is rejected
  // too.
  const size_t first_end = text.find('/');
  if (is_drive_letter_part(text.substr(0, first_end))) return false;
  size_t start = 0;
  while (true) {
    // For the last part end is npos; substr clamps the count, so the part runs to the end. "a/b"
    // yields "a" then "b", while "a/" yields an empty last part and fails.
    const size_t end = text.find('/', start);
    if (!is_canonical_part(text.substr(start, end - start))) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::expected<void, LifecycleError> validate_repository_path(std::string_view text) {
  if (canonical_posix_parts(text)) return {};
  return std::unexpected(LifecycleError::InvalidRepositoryPath{std::string(text)});
}

std::expected<glob::Glob, LifecycleError> compile_pattern(std::string_view pattern) {
  const auto invalid = [pattern] {
    return std::unexpected(LifecycleError::InvalidPathPattern{std::string(pattern)});
  };
  if (!canonical_posix_parts(pattern)) return invalid();
  const bool anchored = pattern.find('/') != std::string_view::npos || pattern == "**";
  const std::string glob_text = anchored ? std::string(pattern) : "**/" + std::string(pattern);
  auto compiled = glob::Glob::compile(glob_text, glob::kRepositoryPathOptions);
  // A glob compile failure is reported with the pattern as written, not the prefixed text.
  if (!compiled) return invalid();
  return std::move(*compiled);
}

// Building a set from compiled globs cannot fail, so the first pattern error is the only one.
std::expected<glob::GlobSet, LifecycleError> compile_paths(std::span<const std::string> patterns) {
  std::vector<glob::Glob> members;
  members.reserve(patterns.size());
  for (const std::string& pattern : patterns) {
    ASSIGN_OR_RETURN(auto compiled, compile_pattern(pattern));
    members.push_back(std::move(compiled));
  }
  return glob::GlobSet(std::move(members));
}

}  // namespace policy
