// The textual scan for `__ref(...)` and `__source(...)` calls. It reads raw text, not
// the tree, so a call is found wherever it is written, string literals included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rilo {

// Appends each call of `text`, ASCII-lower-cased, from the first letter of its keyword
// up to and including the first `)` after it (to the end of the text when there is
// none), in text order and with repeats.
void append_dependency_calls(std::string_view text, std::vector<std::string>& calls);

std::vector<std::string> dependency_calls(std::string_view text);

}  // namespace rilo
