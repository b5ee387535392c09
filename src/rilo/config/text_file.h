// Reading a whole file as UTF-8 text, with the system's wording for what went wrong.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace rilo {

// Only regular files are read (a FIFO or a device could block or never end), and only
// up to `max_bytes`: a longer file is the error "file is larger than {} bytes", whether
// it is longer when opened or grows while read. Other errors read like "No such file or
// directory (os error 2)".
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path,
                                                       uint64_t max_bytes);

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace rilo
