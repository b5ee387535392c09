// Whether a text says anything: identities, capabilities and reasons made only of white
// space count as empty.
#pragma once

#include <string_view>

namespace policy {

// True when every character is Unicode white space (so also for the empty text).
bool is_blank(std::string_view text);

}  // namespace policy
