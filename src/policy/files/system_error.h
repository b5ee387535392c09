// The one wording of an operating-system error in every message of the system: the
// text of its errno value alone, "No such file or directory", with no number after it.
#pragma once

#include <string>
#include <system_error>

namespace policy {

inline std::string system_error_text(int error_number) {
  return std::generic_category().message(error_number);
}

}  // namespace policy
