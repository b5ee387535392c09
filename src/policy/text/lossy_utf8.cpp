/*
 * Copies bytes as UTF-8 text. ASCII bytes and valid encoded sequences pass through unchanged, and
 * each stretch the decoder rejects becomes one replacement character. lossy_utf8 reserves the
 * input size, then delegates to append_lossy_utf8.
 */
#include "policy/text/lossy_utf8.h"

#include "base/utf8.h"

namespace policy {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void append_lossy_utf8(std::string& out, std::string_view bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[offset]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++offset;
      continue;
    }
    const base::Utf8Char c = base::decode_utf8(bytes, offset);
    if (c.valid) {
      out.append(bytes.substr(offset, c.length));
    } else {
      out.append(kReplacement);
    }
    // Both branches advance by the decoder's length, so the number of bytes one replacement covers
    // is whatever decode_utf8 reports.
    offset += c.length;
  }
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_lossy_utf8(out, bytes);
  return out;
}

}  // namespace policy
