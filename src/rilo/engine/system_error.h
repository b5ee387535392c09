// The text of an operating-system error number, as the engine's messages quote it.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace rilo {

inline std::string system_error_text(int error_number) {
  return std::generic_category().message(error_number);
}

// Why a file the engine reads is refused when it is a device, FIFO or socket: such a
// file may block, never end, or change under the reader.
inline constexpr std::string_view kNotRegularFile = "not a regular file";

}  // namespace rilo
