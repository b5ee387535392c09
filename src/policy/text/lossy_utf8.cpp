#include "policy/text/lossy_utf8.h"

#include <cstddef>
#include <cstdint>

namespace policy {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  size_t length;  // 0: the byte starts no sequence
  // The second byte's range, narrowed to exclude overlong forms, surrogates and code
  // points above U+10FFFF.
  uint8_t second_low;
  uint8_t second_high;
};

LeadByte classify(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

// The number of bytes of the sequence at `offset` that are valid so far; equal to the
// lead's length when the whole sequence is valid.
size_t valid_prefix(std::string_view bytes, size_t offset, const LeadByte& lead) {
  size_t taken = 1;
  while (taken < lead.length && offset + taken < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[offset + taken]);
    const uint8_t low = taken == 1 ? lead.second_low : 0x80;
    const uint8_t high = taken == 1 ? lead.second_high : 0xBF;
    if (byte < low || byte > high) break;
    ++taken;
  }
  return taken;
}

}  // namespace

void append_lossy_utf8(std::string& out, std::string_view bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[offset]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      ++offset;
      continue;
    }
    const LeadByte lead = classify(byte);
    const size_t taken = lead.length == 0 ? 1 : valid_prefix(bytes, offset, lead);
    if (taken == lead.length) {
      out.append(bytes.substr(offset, taken));
    } else {
      out.append(kReplacement);
    }
    offset += taken;
  }
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_lossy_utf8(out, bytes);
  return out;
}

}  // namespace policy
