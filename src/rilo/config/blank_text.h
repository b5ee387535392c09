// Whether a configured text says anything: reasons, rule codes and paths made only of
// white space count as empty.
#pragma once

#include <string_view>

namespace rilo {

// True when every character is Unicode white space (so also for the empty text).
bool is_blank(std::string_view text);

}  // namespace rilo
