// Unicode white space, and the trimming and word splitting that rest on it. Texts are
// read as UTF-8; a byte that starts no valid sequence is never white space.
#pragma once

#include <cstdint>
#include <string_view>

namespace policy {

// The Unicode White_Space property.
bool is_white_space(uint32_t code_point);

// The text without the white space at both ends, or at its end only.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// The last run of characters that are not white space; "" when there is none.
std::string_view last_word(std::string_view text);

}  // namespace policy
