// The project's policy files: every file whose extension is toml, yaml, yml, sql or py,
// outside directories named "target" (the cache lives there).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace rilo {

// Whether a file name carries a policy extension. The extension is the text after the
// last dot; a name whose only dot is its first character has none.
bool is_policy_file_name(std::string_view name);

// Orders `/`-joined relative paths by their components, byte-wise; a path comes before
// the longer paths it is a prefix of.
bool component_less(std::string_view left, std::string_view right);

// Sorts the paths in component_less order.
void sort_by_components(std::vector<std::string>& paths);

// The most files and directories the walk lists before it stops with an error. The
// largest projects served have 100,000 models: with their YAML files, tests, macros and
// directories about 300,000 entries, and repositories add vendored trees (a Python
// environment, node_modules, .git) of a few hundred thousand more. Two million leaves
// room for all of that; a walk that gets further has most likely left the project
// through a link (to / or a home directory), and going on would cost minutes and the
// memory of every path it keeps.
inline constexpr size_t kMaxPolicyWalkEntries = 2'000'000;

// The policy files below `project_dir`, as paths relative to it with components joined
// by "/", in listing order. Links to directories are followed; a directory reached again
// by another route is not walked twice. Past `max_entries` listed entries the result is
// the error "could not fingerprint rilo project: more than {} files and directories
// below {}".
std::expected<std::vector<std::string>, std::string> collect_policy_files(
    const std::string& project_dir, size_t max_entries = kMaxPolicyWalkEntries);

}  // namespace rilo
