// The text of an operating-system error number, as the engine's messages quote it.
#pragma once

#include <string>
#include <system_error>

namespace rilo {

inline std::string system_error_text(int error_number) {
  return std::generic_category().message(error_number);
}

}  // namespace rilo
