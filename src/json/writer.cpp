/*
 * Writes compact JSON text: escaped strings, numbers, whole Value trees, and the Writer that
 * places commas as a record is written token by token. Strings are written into a buffer first
 * sized for the worst case by string_room and then cut to the length actually written; with SSE2
 * on, plain runs are tested and copied 16 bytes at a time. Writer keeps, for the open container
 * and each one around it, whether it already holds an element, so before_value puts a comma only
 * between siblings, and a value right after a key gets none. Every begin_* needs its matching
 * end_*, and every key a value after it.
 */
#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <variant>

#include "base/ascii.h"
#include "json/escape.h"
#include "base/simd.h"

namespace json {
namespace {

// Writes the escaped body of `text` at `out`, which has room for 6 bytes (the longest
// escape, \u00xx) per input byte plus 16; returns the end. Texts are mostly plain runs (model SQL makes up
// most of what is fingerprinted), so 16 bytes are tested and copied at a time.
char* write_escaped(char* out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  auto escape_one = [&out](unsigned char byte) {
    const char kind = kWrittenEscapes[byte];
    if (kind == 0) {
      *out++ = static_cast<char>(byte);
    } else if (kind == 'u') {
      const char code[6] = {'\\', 'u', '0', '0', base::kLowerHexDigits[byte >> 4],
                            base::kLowerHexDigits[byte & 0xF]};
      std::memcpy(out, code, 6);
      out += 6;
    } else {
      out[0] = '\\';
      out[1] = kind;
      out += 2;
    }
  };
#if BASE_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The whole chunk is stored; only the part before the first special byte counts.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
    // The unsigned max of a byte and 0x1F equals 0x1F only when the byte is 0x1F or less, so this
    // marks control bytes without a signed compare; bytes 0x80 and up are not marked.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, last_control), last_control);
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), control);
    const int mask = _mm_movemask_epi8(special);
    if (mask == 0) {
      p += 16;
      out += 16;
      continue;
    }
    // The lowest set bit is the first special byte: a mask of 0b1000 means 3 plain bytes, already
    // stored, are kept and the fourth is escaped; the loop then resumes just after it. Stores
    // reach up to 16 bytes past what counts, which string_room's extra 16 allows for.
    const int plain = __builtin_ctz(static_cast<unsigned>(mask));
    p += plain;
    out += plain;
    escape_one(static_cast<unsigned char>(*p++));
  }
#endif
  // The tail of fewer than 16 bytes, or the whole text without SSE2.
  for (; p < end; ++p) escape_one(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

char* write_string_at(char* out, std::string_view text) {
  *out++ = '"';
  out = write_escaped(out, text);
  *out++ = '"';
  return out;
}

char* write_number_at(char* out, uint64_t value) {
  // 20 bytes hold the 20 digits of the largest uint64_t.
  return std::to_chars(out, out + kNumberRoom, value).ptr;
}

void append_string(std::string& out, std::string_view text) {
  const size_t start = out.size();
  // The callback returns the length actually written, so the string shrinks from the worst case:
  // "a\n" reserves 2 + 12 + 16 = 30 bytes and keeps 6.
  out.resize_and_overwrite(start + string_room(text.size()), [&](char* buffer, size_t) {
    return static_cast<size_t>(write_string_at(buffer + start, text) - buffer);
  });
}

void append_number(std::string& out, uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_number(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_number(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buffer[32];
  // With no format given, to_chars yields the shortest text that reads back to the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  out.append(text);
  // 3.0 comes out as "3" and gets ".0"; a text with a point or an exponent is left as it is.
  if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

void append_value(std::string& out, const Value& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out.append("null");
        } else if constexpr (std::is_same_v<T, bool>) {
          out.append(v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::string>) {
          append_string(out, v);
        } else if constexpr (std::is_same_v<T, Array>) {
          out.push_back('[');
          for (size_t i = 0; i < v.size(); ++i) {
            if (i) out.push_back(',');
            append_value(out, v[i]);
          }
          out.push_back(']');
        } else if constexpr (std::is_same_v<T, Object>) {
          out.push_back('{');
          bool first = true;
          for (const auto& [key, member] : v) {
            if (!first) out.push_back(',');
            first = false;
            append_string(out, key);
            out.push_back(':');
            append_value(out, member);
          }
          out.push_back('}');
        } else {
          // The int64_t, uint64_t and double alternatives, each with its own overload.
          append_number(out, v);
        }
      },
      value.storage());
}

std::string to_json(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

// After a key, the value completes the member, and key's own call already marked the container as
// holding an element.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_element_) out_.push_back(',');
  // At the top level there is no container to hold the value.
  has_element_ = !outer_has_element_.empty();
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  // The outer container's flag is saved and the new container starts empty; the matching end_*
  // restores it.
  outer_has_element_.push_back(has_element_);
  has_element_ = false;
  return *this;
}

Writer& Writer::end_object() {
  out_.push_back('}');
  // Requires an open container: back() on an empty stack is undefined.
  has_element_ = outer_has_element_.back();
  outer_has_element_.pop_back();
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  outer_has_element_.push_back(has_element_);
  has_element_ = false;
  return *this;
}

Writer& Writer::end_array() {
  out_.push_back(']');
  has_element_ = outer_has_element_.back();
  outer_has_element_.pop_back();
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_string(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

// Keys are most of a record's tokens: the comma, the quoted key and the colon are
// written in one step.
Writer& Writer::plain_key(std::string_view name) {
  // Skips before_value, so this must come inside an object and not straight after a key; three
  // bytes are added for the two quotes and the colon, plus one for the comma.
  const bool comma = has_element_;
  has_element_ = true;
  const size_t start = out_.size();
  // The size the callback gets may be the grown capacity (libstdc++ 12), so the end
  // is counted here.
  out_.resize_and_overwrite(start + comma + name.size() + 3, [&](char* buffer, size_t) {
    char* at = buffer + start;
    if (comma) *at++ = ',';
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    return static_cast<size_t>(at - buffer);
  });
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  before_value();
  append_string(out_, text);
  return *this;
}

Writer& Writer::boolean(bool b) {
  before_value();
  out_.append(b ? "true" : "false");
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_.append("null");
  return *this;
}

Writer& Writer::number(uint64_t n) {
  before_value();
  append_number(out_, n);
  return *this;
}

Writer& Writer::number(int64_t n) {
  before_value();
  append_number(out_, n);
  return *this;
}

Writer& Writer::number(double n) {
  before_value();
  append_number(out_, n);
  return *this;
}

Writer& Writer::value(const Value& v) {
  before_value();
  append_value(out_, v);
  return *this;
}

Writer& Writer::raw(std::string_view json) {
  before_value();
  // The consumer takes the text so far and then `json`, so the bytes keep their order while a
  // large value is never copied into out_.
  if (consumer_ != nullptr && json.size() >= TextConsumer::kHandedOverBytes) {
    consumer_->take(out_, json);
  } else {
    out_.append(json);
  }
  return *this;
}

}  // namespace json
