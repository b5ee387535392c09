#include "rilo/records/json_text.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rilo {
namespace {

// Below this length the plain writer is as fast and needs no scratch copy.
constexpr size_t kLongText = 64;
// No escape of one byte is longer than \u00xx.
constexpr size_t kMaxEscape = 6;

struct Escape {
  char text[kMaxEscape];
  unsigned char size;  // 0: the byte is written as is
};

std::array<Escape, 256> escapes_of_json_writer() {
  std::array<Escape, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::string quoted;
    json::append_string(quoted, std::string_view(&c, 1));
    const std::string_view inner = std::string_view(quoted).substr(1, quoted.size() - 2);
    if (inner.size() == 1 && inner[0] == c) continue;
    table[byte].size = static_cast<unsigned char>(inner.size());
    std::memcpy(table[byte].text, inner.data(), inner.size());
  }
  return table;
}

const std::array<Escape, 256>& escapes() {
  static const std::array<Escape, 256> table = escapes_of_json_writer();
  return table;
}

// Writes the escaped body of `text` at `out`, which has room for kMaxEscape bytes per
// input byte plus 16; returns the end.
char* write_escaped(char* out, std::string_view text) {
  const std::array<Escape, 256>& table = escapes();
  const char* p = text.data();
  const char* const end = p + text.size();
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The whole chunk is stored; only the part before the first special byte counts.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, last_control), last_control);
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
    const int mask = _mm_movemask_epi8(special);
    if (mask == 0) {
      p += 16;
      out += 16;
      continue;
    }
    const int plain = __builtin_ctz(static_cast<unsigned>(mask));
    p += plain;
    out += plain;
    const Escape& escape = table[static_cast<unsigned char>(*p++)];
    std::memcpy(out, escape.text, kMaxEscape);
    out += escape.size;
  }
#endif
  for (; p < end; ++p) {
    const Escape& escape = table[static_cast<unsigned char>(*p)];
    if (escape.size == 0) {
      *out++ = *p;
    } else {
      std::memcpy(out, escape.text, kMaxEscape);
      out += escape.size;
    }
  }
  return out;
}

}  // namespace

void append_json_text(std::string& out, std::string_view text) {
  const size_t start = out.size();
  const size_t room = 2 + text.size() * kMaxEscape + 16;
  out.resize_and_overwrite(start + room, [&](char* buffer, size_t) {
    char* end = buffer + start;
    *end++ = '"';
    end = write_escaped(end, text);
    *end++ = '"';
    return static_cast<size_t>(end - buffer);
  });
}

void write_text(json::Writer& writer, std::string_view text) {
  if (text.size() < kLongText) {
    writer.string(text);
    return;
  }
  std::string scratch;
  append_json_text(scratch, text);
  writer.raw(scratch);
}

}  // namespace rilo
