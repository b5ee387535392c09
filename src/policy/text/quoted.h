// A text written as a double-quoted literal, the form messages and debug texts use for
// values that may hold anything: `"` and `\` get a backslash; tab, line feed, carriage
// return and NUL become `\t`, `\n`, `\r`, `\0`; other control and invisible characters
// become `\u{hex}` with the code point in lowercase hexadecimal (`\u{1b}`, `\u{7f}`).
#pragma once

#include <string>
#include <string_view>

namespace policy {

std::string quoted(std::string_view text);

void append_quoted(std::string& out, std::string_view text);

}  // namespace policy
