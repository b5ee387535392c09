/*
 * Reads a size-bounded regular file into a string and refuses it unless it is valid UTF-8.
 */
#include "rilo/config/text_file.h"

#include "base/pass_error.h"
#include "base/utf8.h"
#include "policy/files/regular_file.h"

namespace rilo {

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path,
                                                       uint64_t max_bytes) {
  std::string text;
  ASSIGN_OR_RETURN(const std::string_view read,
                   policy::read_regular_file(path.native(), max_bytes, text),
                   &policy::FileError::text);
  // Shrinks the buffer to the length of the returned view, so the UTF-8 check and the result cover
  // only what was read.
  text.resize(read.size());
  if (!base::is_valid_utf8(text)) return std::unexpected("stream did not contain valid UTF-8");
  return text;
}

}  // namespace rilo
