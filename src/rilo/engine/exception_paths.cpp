#include "rilo/engine/exception_paths.h"

#include <sys/stat.h>

#include "rilo/engine/path_join.h"

namespace rilo {
namespace {

bool is_regular_file(const std::string& path) {
  // No file name holds a NUL; the system would read it as the end of another name.
  if (path.find('\0') != std::string::npos) return false;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::expected<void, std::string> check_exception_paths(const RiloConfig& config,
                                                       const std::string& project_dir) {
  for (const RuleException& exception : config.rule_exceptions) {
    if (!is_regular_file(join_path(project_dir, exception.path))) {
      return std::unexpected("rilo exception path does not exist: " + exception.path);
    }
  }
  return {};
}

}  // namespace rilo
