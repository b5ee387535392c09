// Text for bytes that may not be UTF-8 (file names, a child's output): every maximal
// invalid subsequence becomes one U+FFFD, the usual replacement practice.
#pragma once

#include <string>
#include <string_view>

namespace policy {

void append_lossy_utf8(std::string& out, std::string_view bytes);
std::string lossy_utf8(std::string_view bytes);

}  // namespace policy
