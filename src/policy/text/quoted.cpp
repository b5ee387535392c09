#include "policy/text/quoted.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/ascii.h"
#include "base/utf8.h"

namespace policy {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Characters that would be invisible or reshape the text around them: control characters,
// format characters, separators other than the plain space, private-use characters and
// noncharacters. Sorted, so a binary search finds a code point.
constexpr std::array kEscapedRanges = {
    CodePointRange{0x0000, 0x001F},   CodePointRange{0x007F, 0x00A0},
    CodePointRange{0x00AD, 0x00AD},   CodePointRange{0x0600, 0x0605},
    CodePointRange{0x061C, 0x061C},   CodePointRange{0x06DD, 0x06DD},
    CodePointRange{0x070F, 0x070F},   CodePointRange{0x0890, 0x0891},
    CodePointRange{0x08E2, 0x08E2},   CodePointRange{0x1680, 0x1680},
    CodePointRange{0x180E, 0x180E},   CodePointRange{0x2000, 0x200F},
    CodePointRange{0x2028, 0x202F},   CodePointRange{0x205F, 0x2064},
    CodePointRange{0x2066, 0x206F},   CodePointRange{0x3000, 0x3000},
    CodePointRange{0xE000, 0xF8FF},   CodePointRange{0xFDD0, 0xFDEF},
    CodePointRange{0xFEFF, 0xFEFF},   CodePointRange{0xFFF9, 0xFFFB},
    CodePointRange{0xFFFE, 0xFFFF},   CodePointRange{0x110BD, 0x110BD},
    CodePointRange{0x110CD, 0x110CD}, CodePointRange{0x13430, 0x1343F},
    CodePointRange{0x1BCA0, 0x1BCA3}, CodePointRange{0x1D173, 0x1D17A},
    CodePointRange{0xE0001, 0xE0001}, CodePointRange{0xE0020, 0xE007F},
    CodePointRange{0xF0000, 0x10FFFF},
};

// Writes digits least significant first into the buffer, then emits them in reverse. The do-while
// makes zero come out as "0", and eight slots hold any 32-bit value. Example: 0x1b fills the
// buffer with "b1" and appends "1b".
void append_hex(std::string& out, uint32_t value) {
  char buffer[8];
  size_t length = 0;
  do {
    buffer[length++] = base::kLowerHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (length > 0) out.push_back(buffer[--length]);
}

// True when the low 16 bits are FFFE or FFFF, the last two code points of every plane, for example
// U+FFFE or U+1FFFF. This holds whatever the table lists.
bool is_noncharacter(char32_t cp) { return (cp & 0xFFFE) == 0xFFFE; }

bool needs_unicode_escape(char32_t cp) {
  if (is_noncharacter(cp)) return true;
  // upper_bound finds the first range that starts after cp, so only the range just before it can
  // hold cp. Example: 0x2005 lands on the range starting at 0x2028, and the previous range, 0x2000
  // to 0x200F, contains it. A cp below 0x0000's range start is impossible, but the begin() check
  // covers an empty match.
  const auto after = std::upper_bound(
      kEscapedRanges.begin(), kEscapedRanges.end(), cp,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return after != kEscapedRanges.begin() && cp <= std::prev(after)->last;
}

void append_escaped(std::string& out, char32_t cp) {
  switch (cp) {
    case U'"':
      out += "\\\"";
      return;
    case U'\\':
      out += "\\\\";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\0':
      out += "\\0";
      return;
    default:
      out += "\\u{";
      append_hex(out, static_cast<uint32_t>(cp));
      out.push_back('}');
  }
}

// Bytes copied without decoding. Quote and backslash are left out so that they reach
// append_escaped through the decoder.
bool is_plain_ascii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (is_plain_ascii(byte)) {
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    const base::Utf8Char decoded = base::decode_utf8(text, at);
    // An invalid decoding steps one byte, so each undecodable byte gets its own \x escape.
    // Example: the lone byte 0xff becomes \xff.
    if (!decoded.valid) {
      // Not UTF-8: the byte is shown as a byte, so nothing is lost or invented.
      out += "\\x";  // only bytes from 0x80 up get here
      append_hex(out, byte);
      ++at;
    } else if (decoded.value < 0x80 || needs_unicode_escape(decoded.value)) {
      append_escaped(out, decoded.value);
      at += decoded.length;
    } else {
      out.append(text.substr(at, decoded.length));
      at += decoded.length;
    }
  }
  out.push_back('"');
}

std::string quoted(std::string_view text) {
  std::string out;
  // Two bytes for the quotes. Escapes can still make the result longer.
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

}  // namespace policy
