// Unicode white space, and the trimming and word splitting that rest on it. Texts are
// UTF-8; only well-formed encodings of white space characters count as white space.
#pragma once

#include <cstdint>
#include <string_view>

namespace policy {

// The Unicode White_Space property.
bool is_white_space(uint32_t code_point);

// The text without the white space at both ends, at its start, or at its end.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// The last run of characters that are not white space; "" when there is none.
std::string_view last_word(std::string_view text);

}  // namespace policy
