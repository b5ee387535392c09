// The version of the request protocol: the module's API_VERSION, the only `version` a
// request may carry and the `version` of every evaluate response.
#pragma once

#include <cstdint>

namespace rilo {

inline constexpr uint32_t kApiVersion = 1;

}  // namespace rilo
