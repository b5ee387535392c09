/*
 * Tells whether a text is empty or only white space, by trimming its start.
 */
#include "policy/text/blank_text.h"

#include "policy/text/white_space.h"

namespace policy {

bool is_blank(std::string_view text) { return trim_white_space_start(text).empty(); }

}  // namespace policy
