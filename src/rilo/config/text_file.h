// Reading a whole file as UTF-8 text, with the system's wording for what went wrong.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace rilo {

// A regular file of at most `max_bytes` (policy/files/regular_file.h says what is refused
// and how the errors read), holding well-formed UTF-8.
std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path,
                                                       uint64_t max_bytes);

}  // namespace rilo
