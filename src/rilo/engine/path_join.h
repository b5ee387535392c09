// Joining a path below a directory as the project's paths are joined everywhere in the
// engine: one "/" between them, and an absolute path replaces the directory.
#pragma once

#include <string>
#include <string_view>

namespace rilo {

inline std::string join_path(std::string_view directory, std::string_view relative) {
  if (relative.starts_with('/')) return std::string(relative);
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(relative);
  return path;
}

}  // namespace rilo
