#include "rilo/rules/project/unicode_text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "base/ascii.h"

namespace rilo::project {
namespace {

// ICU measures texts in int32_t.
int32_t icu_length(std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::length_error("text too long for Unicode case mapping");
  }
  return static_cast<int32_t>(text.size());
}

std::string lower_case(std::string_view text) {
  std::string lowered;
  lowered.reserve(text.size());
  icu::StringByteSink<std::string> sink(&lowered);
  UErrorCode status = U_ZERO_ERROR;
  // "" is the root locale: no Turkish or Lithuanian tailoring, whatever the machine's.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), icu_length(text)), sink,
                            nullptr, status);
  // Only running out of memory fails here.
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  return lowered;
}

// Letters in Unicode's sense (the Alphabetic property, which keeps the vowel signs of
// Indic scripts inside their words) and decimal digits.
bool is_letter_or_digit(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_POSIX_ALNUM); }

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The same answer for ASCII text without the round trip through ICU: in ASCII, full
// lower-casing maps only A to Z, and the letters and digits are exactly [a-z0-9].
std::string ascii_slug(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (const char c : text) {
    const char lowered = base::ascii_lower(c);
    if (!base::is_ascii_lower(lowered) && !base::is_ascii_digit(lowered)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out.push_back('_');
    gap = false;
    out.push_back(lowered);
  }
  return out;
}

}  // namespace

std::string slug(std::string_view text) {
  if (is_ascii(text)) return ascii_slug(text);
  const std::string lowered = lower_case(text);
  std::string out;
  out.reserve(lowered.size());
  const auto length = static_cast<int32_t>(lowered.size());
  bool gap = false;  // other characters since the last kept one
  int32_t at = 0;
  while (at < length) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(lowered.data(), at, length, c);
    if (!is_letter_or_digit(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out.push_back('_');
    gap = false;
    out.append(lowered, static_cast<size_t>(start), static_cast<size_t>(at - start));
  }
  return out;
}

}  // namespace rilo::project
