// Reading a whole file as UTF-8 text, with the system's wording for what went wrong.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace rilo {

// Only regular files are read (a FIFO or a device could block or never end). Errors
// read like "No such file or directory (os error 2)".
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path);

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace rilo
