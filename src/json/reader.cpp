/*
 * Implements the pull reader declared in reader.h as a cursor, offset_, that moves forward over
 * text_. peek skips whitespace and classifies the next value by its first byte; each read_* method
 * checks that kind, consumes the value and leaves the cursor just past it. Strings take a fast
 * path that returns a view when no escape occurs and otherwise restarts in parse_string_into,
 * which decodes into a buffer; check_string runs the same parse into a sink that keeps nothing,
 * only tracking as_written_. Objects and arrays share depth_ and first_item_: enter opens one,
 * next_key or next_element is called per item, and the closing bracket lowers the depth. Errors
 * carry a position derived from the byte offset by position_of.
 */
#include "json/reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "base/ascii.h"
#include "base/pass_error.h"
#include "json/escape.h"
#include "base/utf8.h"
#include "base/simd.h"

namespace json {
namespace {

// Only these four bytes count as JSON whitespace; any other byte, such as a form feed, stops
// skip_whitespace and is then reported as "expected value" or "trailing characters".
bool is_whitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
constexpr auto is_digit = base::is_ascii_digit;

// The first byte at or after `p` that ends a plain run inside a string: a quote, a
// backslash, a control character or a non-ASCII byte. Strings make up most of a
// request, so this loop is the reader's hot path.
const char* find_string_special(const char* p, const char* end) {
#if BASE_SSE2
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Signed compare: bytes >= 0x80 are negative, so one test finds them and 0x00-0x1f.
  const __m128i below_space = _mm_set1_epi8(0x20);
  // Takes 16 bytes a step while at least 16 remain; the scalar loop below handles the shorter
  // tail, or the whole range without SSE2.
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
        _mm_cmplt_epi8(chunk, below_space));
    // One bit per byte that hit, so the count of trailing zeros is the index of the first hit: a
    // mask of 0b1000 points at byte 3 of the chunk.
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) return p;
  }
  return end;
}

// Length of the well-formed UTF-8 sequence at `p` (< end), or 0 when it is not one.
size_t utf8_sequence_length(const char* p, const char* end) {
  // Decodes from the start of the rest of the text, so a sequence cut short by `end` is reported
  // as invalid.
  const base::Utf8Char c =
      base::decode_utf8(std::string_view(p, static_cast<size_t>(end - p)), 0);
  return c.valid ? c.length : 0;
}

// Whether a number in JSON grammar is below 1 in magnitude: the decimal exponent of its
// first significant digit is negative (zero counts as below). For a number too large or
// too small for a double, this tells an underflow from an overflow.
bool magnitude_below_one(std::string_view number) {
  const size_t n = number.size();
  size_t i = number.starts_with('-') ? 1 : 0;
  // The decimal exponent of the first significant digit, before the exponent part.
  std::optional<int64_t> lead;
  const size_t integer_start = i;
  while (i < n && is_digit(number[i])) ++i;
  size_t first = integer_start;
  while (first < i && number[first] == '0') ++first;
  // The integer digits after leading zeros set the exponent: "120" gives 2 (1.2e2), and "0" or
  // "000" leaves it unset.
  if (first < i) lead = static_cast<int64_t>(i - first) - 1;
  if (i < n && number[i] == '.') {
    const size_t fraction_start = ++i;
    while (i < n && is_digit(number[i])) ++i;
    if (!lead) {
      size_t zeros = fraction_start;
      while (zeros < i && number[zeros] == '0') ++zeros;
      // Only when the integer part held no significant digit: "0.005" skips two zeros, giving -(2)
      // - 1 = -3 (5e-3).
      if (zeros < i) lead = -static_cast<int64_t>(zeros - fraction_start) - 1;
    }
  }
  // No nonzero digit anywhere means the number is zero.
  if (!lead) return true;
  int64_t exponent = 0;
  bool negative = false;
  if (i < n && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < n && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    // Saturates far beyond any double's exponent, so no text can overflow it.
    constexpr int64_t kCeiling = int64_t{1} << 40;
    for (; i < n && is_digit(number[i]); ++i) {
      exponent = std::min(exponent * 10 + (number[i] - '0'), kCeiling);
    }
  }
  // "0.00123e2" gives -3 + 2 = -1, below one; "12e-400" gives 1 - 400; "1e400" gives 0 + 400, not
  // below, so an overflow.
  return *lead + (negative ? -exponent : exponent) < 0;
}


}  // namespace

std::string_view describe(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  // Reached only for a Kind value outside the enumerators.
  return "a value";
}

Error Reader::error_at(size_t offset, std::string message) const {
  return Error{std::move(message), position_of(text_, offset)};
}

Error Reader::type_error(std::string_view expected) {
  const size_t start = offset_;
  auto kind = peek();
  if (!kind) return kind.error();
  std::string found(describe(*kind));
  if (*kind == Kind::Number) {
    if (auto number = scan_number()) found = "number " + std::string(*number);
    // The number was scanned only to quote its text, so the cursor goes back; the error still
    // points at its first byte. If the scan fails, the message keeps "a number".
    offset_ = start;
  }
  return error_at(start, "invalid type: " + found + ", expected " + std::string(expected));
}

void Reader::skip_whitespace() {
  while (offset_ < text_.size() && is_whitespace(text_[offset_])) ++offset_;
}

std::expected<Kind, Error> Reader::peek() {
  skip_whitespace();
  if (offset_ >= text_.size()) return std::unexpected(error("EOF while parsing a value"));
  // Decided from one byte: "nul" or "tru" is classified here and rejected later by expect_literal.
  switch (text_[offset_]) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default:
      if (text_[offset_] == '-' || is_digit(text_[offset_])) return Kind::Number;
      return std::unexpected(error("expected value"));
  }
}

std::expected<void, Error> Reader::expect_literal(std::string_view literal) {
  // substr stops at the end of the text, so a literal cut short compares unequal; on error the
  // cursor stays put.
  if (text_.substr(offset_, literal.size()) != literal) {
    return std::unexpected(error("expected value"));
  }
  offset_ += literal.size();
  return {};
}

std::expected<void, Error> Reader::read_null() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::Null) return std::unexpected(type_error("null"));
  return expect_literal("null");
}

std::expected<bool, Error> Reader::read_bool() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::Bool) return std::unexpected(type_error("a boolean"));
  // peek has seen 't' or 'f' here, so the first byte picks the literal to expect.
  const bool value = text_[offset_] == 't';
  RETURN_IF_ERROR(expect_literal(value ? "true" : "false"));
  return value;
}

// Does not skip whitespace; callers reach it through peek. The cursor moves only on success, and
// each error points at the byte that broke the grammar.
std::expected<std::string_view, Error> Reader::scan_number() {
  const size_t start = offset_;
  size_t i = offset_;
  const size_t n = text_.size();
  if (i < n && text_[i] == '-') ++i;
  if (i >= n || !is_digit(text_[i])) return std::unexpected(error_at(i, "invalid number"));
  // A leading zero ends the integer part: "012" scans as "0", and the "12" that follows fails at
  // the caller's next step.
  if (text_[i] == '0') {
    ++i;
  } else {
    while (i < n && is_digit(text_[i])) ++i;
  }
  if (i < n && text_[i] == '.') {
    ++i;
    if (i >= n || !is_digit(text_[i])) return std::unexpected(error_at(i, "invalid number"));
    while (i < n && is_digit(text_[i])) ++i;
  }
  if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
    ++i;
    if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
    if (i >= n || !is_digit(text_[i])) return std::unexpected(error_at(i, "invalid number"));
    while (i < n && is_digit(text_[i])) ++i;
  }
  offset_ = i;
  return text_.substr(start, i - start);
}

std::expected<uint64_t, Error> Reader::read_unsigned(uint64_t max, std::string_view expected) {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::Number) return std::unexpected(type_error(expected));
  const size_t start = offset_;
  ASSIGN_OR_RETURN(const std::string_view text, scan_number());
  // Any sign, fraction or exponent is a type error, even for "-0" or "1.0".
  if (text.find_first_of("-.eE") != std::string_view::npos) {
    return std::unexpected(
        error_at(start, "invalid type: number " + std::string(text) + ", expected " +
                            std::string(expected)));
  }
  uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars fails past UINT64_MAX, and `max` narrows further: "4294967296" read as u32 is out
  // of range.
  if (result.ec != std::errc() || value > max) {
    return std::unexpected(error_at(start, "invalid value: integer " + std::string(text) +
                                               " is out of range, expected " +
                                               std::string(expected)));
  }
  return value;
}

std::expected<uint32_t, Error> Reader::read_u32() {
  ASSIGN_OR_RETURN(const uint64_t value, read_unsigned(UINT32_MAX, "an unsigned 32-bit integer"));
  return static_cast<uint32_t>(value);
}

std::expected<uint64_t, Error> Reader::read_u64() {
  return read_unsigned(UINT64_MAX, "an unsigned 64-bit integer");
}

std::expected<std::string_view, Error> Reader::parse_string_view() {
  // The cursor is on the opening quote.
  const size_t open = offset_;
  const char* const begin = text_.data() + open + 1;
  const char* const end = text_.data() + text_.size();
  const char* p = begin;
  for (;;) {
    p = find_string_special(p, end);
    if (p == end) return std::unexpected(error_at(text_.size(), "EOF while parsing a string"));
    const auto byte = static_cast<unsigned char>(*p);
    // No escape was seen, so the bytes between the quotes are the text itself and its writer's
    // spelling.
    if (byte == '"') {
      offset_ = static_cast<size_t>(p - text_.data()) + 1;
      as_written_ = true;
      return std::string_view(begin, static_cast<size_t>(p - begin));
    }
    // A multibyte sequence is checked whole and stepped over, since find_string_special stops at
    // its first byte.
    if (byte >= 0x80) {
      const size_t length = utf8_sequence_length(p, end);
      if (length == 0) {
        return std::unexpected(
            error_at(static_cast<size_t>(p - text_.data()), "invalid UTF-8 in string"));
      }
      p += length;
      continue;
    }
    if (byte == '\\') {
      // Escapes need decoding; the slow path starts over from the opening quote.
      key_buffer_.clear();
      // The slow path starts from the opening quote, so the plain bytes already passed are copied
      // into the buffer too.
      offset_ = open;
      RETURN_IF_ERROR(parse_string_into(key_buffer_));
      // The view points into key_buffer_, which the next string with an escape overwrites.
      return std::string_view(key_buffer_);
    }
    // Neither quote, backslash nor non-ASCII: the byte is below 0x20.
    return std::unexpected(error_at(static_cast<size_t>(p - text_.data()),
                                    "control character (\\u0000-\\u001F) found while parsing a "
                                    "string"));
  }
}

namespace {

// Where a string that is only checked writes its characters.
struct Discard {
  // Passed by check_string so parse_string_into validates a string without keeping its characters.
  void append(const char*, size_t) {}
  void push_back(char) {}
};

}  // namespace

template <class Out>
std::expected<void, Error> Reader::parse_string_into(Out& out) {
  const char* const end = text_.data() + text_.size();
  const char* p = text_.data() + offset_ + 1;
  // Starts true; any escape the writer would spell differently clears it for this string.
  as_written_ = true;
  for (;;) {
    const char* special = find_string_special(p, end);
    // Each plain run goes to `out` in one append rather than byte by byte.
    out.append(p, static_cast<size_t>(special - p));
    p = special;
    if (p == end) return std::unexpected(error_at(text_.size(), "EOF while parsing a string"));
    const auto byte = static_cast<unsigned char>(*p);
    const size_t at = static_cast<size_t>(p - text_.data());
    if (byte == '"') {
      offset_ = at + 1;
      return {};
    }
    if (byte >= 0x80) {
      const size_t length = utf8_sequence_length(p, end);
      if (length == 0) return std::unexpected(error_at(at, "invalid UTF-8 in string"));
      out.append(p, length);
      p += length;
      continue;
    }
    if (byte < 0x20) {
      return std::unexpected(
          error_at(at, "control character (\\u0000-\\u001F) found while parsing a string"));
    }
    // A backslash escape.
    if (end - p < 2) return std::unexpected(error_at(text_.size(), "EOF while parsing a string"));
    const char code = p[1];
    p += 2;
    // A nonzero result means `code` is a one-letter escape and gives the byte it stands for.
    if (const char value = short_escape_value(code); value != 0) {
      // `\/` is the one short escape the writer does not use.
      as_written_ = as_written_ && kWrittenEscapes[static_cast<unsigned char>(value)] == code;
      out.push_back(value);
      continue;
    }
    if (code != 'u') return std::unexpected(error_at(at, "invalid escape"));
    // Returns -1 when fewer than four bytes remain or one is not a hex digit, otherwise 0 to
    // 0xFFFF, so a negative result is the only error signal.
    auto read_hex4 = [&](const char* q) -> int32_t {
      if (end - q < 4) return -1;
      int32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        const int digit = base::hex_digit_value(q[i]);
        if (digit < 0) return -1;
        value = (value << 4) | digit;
      }
      return value;
    };
    const int32_t unit = read_hex4(p);
    if (unit < 0) return std::unexpected(error_at(at, "invalid \\u escape"));
    as_written_ = as_written_ && unit < 0x20 && kWrittenEscapes[static_cast<size_t>(unit)] == 'u' &&
                  p[0] == '0' && p[1] == '0' && p[2] == base::kLowerHexDigits[unit >> 4] &&
                  p[3] == base::kLowerHexDigits[unit & 0xF];
    p += 4;
    uint32_t code_point = static_cast<uint32_t>(unit);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::unexpected(error_at(at, "lone trailing surrogate in hex escape"));
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int32_t low = (end - p >= 6 && p[0] == '\\' && p[1] == 'u') ? read_hex4(p + 2) : -1;
      if (low < 0xDC00 || low > 0xDFFF) {
        return std::unexpected(error_at(at, "lone leading surrogate in hex escape"));
      }
      p += 6;
      code_point = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                   (static_cast<uint32_t>(low) - 0xDC00);
    }
    // Only a string output receives the decoded code point; the Discard sink skips the encoding.
    if constexpr (std::is_same_v<Out, std::string>) base::append_utf8(out, code_point);
  }
}

std::expected<std::string_view, Error> Reader::check_string() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::String) return std::unexpected(type_error("a string"));
  const size_t open = offset_;
  Discard nothing;
  RETURN_IF_ERROR(parse_string_into(nothing));
  // `open` is the opening quote and the cursor now sits past the closing one, so both quotes are
  // in the result.
  return text_.substr(open, offset_ - open);
}

std::expected<void, Error> Reader::append_string_to(std::string& out) {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::String) return std::unexpected(type_error("a string"));
  // Appends to whatever `out` holds; the caller clears it first if it must.
  return parse_string_into(out);
}

std::expected<std::string, Error> Reader::read_string() {
  ASSIGN_OR_RETURN(const std::string_view view, read_string_view());
  return std::string(view);
}

std::expected<std::string_view, Error> Reader::read_string_view() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::String) return std::unexpected(type_error("a string"));
  return parse_string_view();
}

std::expected<void, Error> Reader::enter() {
  // The depth is counted before the bracket is stepped over, so the 129th nested level fails with
  // the cursor still on its bracket.
  if (++depth_ > kMaxDepth) return std::unexpected(error("recursion limit exceeded"));
  ++offset_;
  first_item_ = true;
  return {};
}

std::expected<void, Error> Reader::begin_object() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::Object) return std::unexpected(type_error("an object"));
  return enter();
}

std::expected<void, Error> Reader::begin_array() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  if (kind != Kind::Array) return std::unexpected(type_error("an array"));
  return enter();
}

std::expected<std::optional<std::string_view>, Error> Reader::next_key() {
  skip_whitespace();
  if (offset_ >= text_.size()) return std::unexpected(error("EOF while parsing an object"));
  const bool first = first_item_;
  first_item_ = false;
  if (text_[offset_] == '}') {
    ++offset_;
    --depth_;
    return std::nullopt;
  }
  if (!first) {
    if (text_[offset_] != ',') return std::unexpected(error("expected `,` or `}`"));
    ++offset_;
    skip_whitespace();
    if (offset_ >= text_.size()) return std::unexpected(error("EOF while parsing an object"));
    // A comma directly before the closing brace is rejected here rather than as a bad key.
    if (text_[offset_] == '}') return std::unexpected(error("trailing comma"));
  }
  // A comma before the first key also ends up here.
  if (text_[offset_] != '"') return std::unexpected(error("key must be a string"));
  // Recorded before the key is parsed, so it points at the opening quote.
  key_offset_ = offset_;
  ASSIGN_OR_RETURN(const std::string_view key, parse_string_view());
  skip_whitespace();
  if (offset_ >= text_.size()) return std::unexpected(error("EOF while parsing an object"));
  if (text_[offset_] != ':') return std::unexpected(error("expected `:`"));
  ++offset_;
  // The cursor stops past the colon; the caller must read or skip the value before asking again.
  return key;
}

std::expected<bool, Error> Reader::next_element() {
  skip_whitespace();
  if (offset_ >= text_.size()) return std::unexpected(error("EOF while parsing a list"));
  const bool first = first_item_;
  first_item_ = false;
  if (text_[offset_] == ']') {
    ++offset_;
    --depth_;
    return false;
  }
  if (!first) {
    if (text_[offset_] != ',') return std::unexpected(error("expected `,` or `]`"));
    ++offset_;
    skip_whitespace();
    // EOF after a comma is not reported here; the caller's peek for the next value reports it.
    if (offset_ < text_.size() && text_[offset_] == ']') {
      return std::unexpected(error("trailing comma"));
    }
  }
  return true;
}

std::expected<void, Error> Reader::read_value_into(Value& out) {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  switch (kind) {
    case Kind::Null: {
      out = nullptr;
      return expect_literal("null");
    }
    case Kind::Bool: {
      ASSIGN_OR_RETURN(const bool b, read_bool());
      out = b;
      return {};
    }
    case Kind::String: {
      ASSIGN_OR_RETURN(const std::string_view s, parse_string_view());
      // Copied because the view may point into key_buffer_, which a later string reuses.
      out = std::string(s);
      return {};
    }
    case Kind::Number: {
      const size_t start = offset_;
      ASSIGN_OR_RETURN(const std::string_view text, scan_number());
      const char* first = text.data();
      const char* last = text.data() + text.size();
      // Plain integers become int64 when negative and uint64 otherwise; one too large for either,
      // such as 18446744073709551616, falls through to a double.
      if (text.find_first_of(".eE") == std::string_view::npos) {
        if (text[0] == '-') {
          int64_t i = 0;
          if (std::from_chars(first, last, i).ec == std::errc()) {
            out = i;
            return {};
          }
        } else {
          uint64_t u = 0;
          if (std::from_chars(first, last, u).ec == std::errc()) {
            out = u;
            return {};
          }
        }
      }
      double d = 0;
      const std::errc parsed = std::from_chars(first, last, d).ec;
      // Underflow becomes a signed zero, but overflow, such as "1e400", is an error.
      if (parsed == std::errc::result_out_of_range && magnitude_below_one(text)) {
        // Too small for a double: the nearest one is zero, with the number's sign.
        d = text.starts_with('-') ? -0.0 : 0.0;
      } else if (parsed != std::errc()) {
        return std::unexpected(error_at(start, "number out of range"));
      }
      out = d;
      return {};
    }
    case Kind::Array: {
      RETURN_IF_ERROR(enter());
      Array array;
      for (;;) {
        ASSIGN_OR_RETURN(const bool more, next_element());
        if (!more) break;
        array.emplace_back();
        RETURN_IF_ERROR(read_value_into(array.back()));
      }
      out = std::move(array);
      return {};
    }
    case Kind::Object: {
      RETURN_IF_ERROR(enter());
      Object object;
      for (;;) {
        ASSIGN_OR_RETURN(const std::optional<std::string_view> key, next_key());
        if (!key) break;
        // Copied before the member is read, because reading it may overwrite the buffer the key
        // view points into.
        std::string name(*key);
        Value member;
        RETURN_IF_ERROR(read_value_into(member));
        object.insert_or_assign(std::move(name), std::move(member));
      }
      out = std::move(object);
      return {};
    }
  }
  return {};
}

std::expected<Value, Error> Reader::read_value() {
  Value value;
  RETURN_IF_ERROR(read_value_into(value));
  return value;
}

// Applies the same checks as read_value_into, including string decoding and the depth limit, but
// builds nothing.
std::expected<void, Error> Reader::skip_value() {
  ASSIGN_OR_RETURN(const Kind kind, peek());
  switch (kind) {
    case Kind::Null: return expect_literal("null");
    case Kind::Bool: {
      RETURN_IF_ERROR(read_bool());
      return {};
    }
    case Kind::String: {
      RETURN_IF_ERROR(parse_string_view());
      return {};
    }
    case Kind::Number: {
      RETURN_IF_ERROR(scan_number());
      return {};
    }
    case Kind::Array: {
      RETURN_IF_ERROR(enter());
      for (;;) {
        ASSIGN_OR_RETURN(const bool more, next_element());
        if (!more) return {};
        RETURN_IF_ERROR(skip_value());
      }
    }
    case Kind::Object: {
      RETURN_IF_ERROR(enter());
      for (;;) {
        ASSIGN_OR_RETURN(const std::optional<std::string_view> key, next_key());
        if (!key) return {};
        RETURN_IF_ERROR(skip_value());
      }
    }
  }
  return {};
}

std::expected<void, Error> Reader::finish() {
  skip_whitespace();
  // Checked after the one top-level value, so "1 2" fails here with "trailing characters".
  if (offset_ != text_.size()) return std::unexpected(error("trailing characters"));
  return {};
}

}  // namespace json
