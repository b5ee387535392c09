#include "rilo/records/fault.h"

namespace rilo {

Fault path_fault(std::string_view path, std::string_view code, std::string_view message,
                 std::string_view remediation) {
  return Fault{std::string(code), std::string(path), 1, 1, std::string(message),
               std::string(remediation)};
}

}  // namespace rilo
