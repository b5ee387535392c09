// A cursor over JSON text for the one form that this system's own writer makes of a
// record it knows (compact, keys in a fixed order), so that such text is read back
// by matching bytes instead of by a general reader.
//
// It accepts a narrow subset of JSON: every step answers false as soon as the text is
// not in the form asked for, and the caller then hands the whole text to the strict
// reader (reader.h), which gives the answer for anything else. Whatever a step accepts,
// the strict reader reads to the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/escape.h"

namespace json {

class CanonicalCursor {
 public:
  explicit CanonicalCursor(std::string_view text) : text_(text) {}

  // Consumes `expected` when the text goes on with exactly these bytes.
  bool literal(std::string_view expected) {
    if (text_.size() - at_ < expected.size() ||
        text_.compare(at_, expected.size(), expected) != 0) {
      return false;
    }
    at_ += expected.size();
    return true;
  }

  // A string of printable ASCII, as its decoded text: a view into the text when it has
  // no escape, else into `scratch`. Of the escapes only the two-character ones are taken
  // (\u escapes are left to the strict reader).
  bool string(std::string& scratch, std::string_view& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    const size_t begin = at_ + 1;
    bool escaped = false;
    for (size_t i = begin; i < text_.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text_[i]);
      if (byte == '"') {
        at_ = i + 1;
        out = text_.substr(begin, i - begin);
        if (escaped) return decode(out, scratch);
        return true;
      }
      if (byte == '\\') {
        // The escaped byte is judged by decode; skipping it keeps \" from ending the string.
        escaped = true;
        ++i;
      } else if (byte < 0x20 || byte >= 0x80) {
        return false;
      }
    }
    return false;
  }

  // An unsigned integer as the writer writes it: "0", or digits without a leading zero;
  // at most 19 of them, so it always fits in 64 bits.
  bool number(uint64_t& out) {
    size_t i = at_;
    uint64_t value = 0;
    while (i < text_.size() && i - at_ < 19 && text_[i] >= '0' && text_[i] <= '9') {
      value = value * 10 + static_cast<uint64_t>(text_[i] - '0');
      ++i;
    }
    const size_t digits = i - at_;
    if (digits == 0 || (digits > 1 && text_[at_] == '0')) return false;
    if (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') return false;
    out = value;
    at_ = i;
    return true;
  }

  bool at_end() const { return at_ == text_.size(); }
  std::string_view rest() const { return text_.substr(at_); }

 private:
  // Decodes the body of a string with escapes into `scratch`.
  static bool decode(std::string_view& body, std::string& scratch) {
    scratch.clear();
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] != '\\') {
        scratch.push_back(body[i]);
        continue;
      }
      if (++i == body.size()) return false;
      const char value = short_escape_value(body[i]);
      if (value == 0) return false;
      scratch.push_back(value);
    }
    body = scratch;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// Whether `text` written as a JSON string is only `"`, `text`, `"`: nothing in it needs
// an escape, and it is ASCII (other bytes are written as they are, but only a reader
// can judge whether they are valid UTF-8).
inline bool is_plain_ascii(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace json
