// The project's policy files: every file whose extension is toml, yaml, yml, sql or py,
// outside directories named "target" (the cache lives there).
#pragma once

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

// The policy files below `project_dir`, as paths relative to it with components joined
// by "/", in listing order. Links to directories are followed.
std::expected<std::vector<std::string>, std::string> collect_policy_files(
    const std::string& project_dir);

}  // namespace rilo
