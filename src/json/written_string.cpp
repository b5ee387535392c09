#include "json/written_string.h"

#include <cstring>

#include "base/ascii.h"
#include "base/simd.h"
#include "json/escape.h"

namespace json {

void append_written_string(std::string_view json, std::string& out) {
  const std::string_view body = json.substr(1, json.size() - 2);
  const size_t start = out.size();
  // The text is never longer than its JSON; a stored chunk never passes the JSON read.
  out.resize_and_overwrite(start + body.size(), [&](char* buffer, size_t) {
    char* to = buffer + start;
    const char* from = body.data();
    const char* const end = from + body.size();
    for (;;) {
      // Copies the plain run up to the next backslash or the end.
      bool at_backslash = false;
#if BASE_SSE2
      const __m128i backslash = _mm_set1_epi8('\\');
      while (end - from >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        // The whole chunk is stored; only the part before a backslash counts.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chunk);
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, backslash));
        if (mask != 0) {
          const int plain = __builtin_ctz(static_cast<unsigned>(mask));
          from += plain;
          to += plain;
          at_backslash = true;
          break;
        }
        from += 16;
        to += 16;
      }
#endif
      if (!at_backslash) {
        const void* found = std::memchr(from, '\\', static_cast<size_t>(end - from));
        const char* escape = found == nullptr ? end : static_cast<const char*>(found);
        std::memcpy(to, from, static_cast<size_t>(escape - from));
        to += escape - from;
        from = escape;
      }
      if (from == end) break;
      if (from[1] == 'u') {  // \u00xx
        *to++ = static_cast<char>(base::hex_digit_value(from[4]) * 16 +
                                  base::hex_digit_value(from[5]));
        from += 6;
      } else {
        *to++ = short_escape_value(from[1]);
        from += 2;
      }
    }
    return static_cast<size_t>(to - buffer);
  });
}

}  // namespace json
