// A strict pull reader over UTF-8 JSON text.
//
// Records are read straight from the text without an intermediate tree: the caller
// asks for the value it expects next and gets it or an error that names what was wrong
// and where (see fields.h for objects with a fixed key set).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"
#include "json/value.h"

namespace json {

enum class Kind { Null, Bool, Number, String, Array, Object };

// Arrays and objects may nest this deep; deeper input is an error, not a crash.
inline constexpr int kMaxDepth = 128;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The kind of the next value; an error when the next character starts none.
  std::expected<Kind, Error> peek();

  std::expected<void, Error> read_null();
  std::expected<bool, Error> read_bool();
  std::expected<std::string, Error> read_string();
  // The same without a copy: a view into the text, or, for a string with escapes, into
  // a buffer of the reader; it lives until the next call.
  std::expected<std::string_view, Error> read_string_view();
  // Checks the string at the cursor as reading it would, with the same errors, without
  // decoding it; returns its JSON, quotes included. string_as_written() then tells
  // whether those are the very bytes the writer writes for it (no `\/`, no `\u` escape
  // the writer would not use), so that copying them writes the string again.
  std::expected<std::string_view, Error> check_string();
  bool string_as_written() const { return as_written_; }
  // Appends the string at the cursor to `out`, decoded. A caller that knows the
  // string's JSON can reserve room first: the text is never longer.
  std::expected<void, Error> append_string_to(std::string& out);
  // Integers without sign, fraction or exponent, within range.
  std::expected<uint32_t, Error> read_u32();
  std::expected<uint64_t, Error> read_u64();
  // Any value, as an untyped tree (duplicate object keys: the last one wins).
  std::expected<Value, Error> read_value();
  std::expected<void, Error> skip_value();

  // Objects: begin_object(), then next_key() until it returns nullopt, reading or
  // skipping the value after every key. The key view lives until the next call.
  std::expected<void, Error> begin_object();
  std::expected<std::optional<std::string_view>, Error> next_key();

  // Arrays: begin_array(), then next_element() returns true while a value follows.
  std::expected<void, Error> begin_array();
  std::expected<bool, Error> next_element();

  // Only whitespace may follow the value.
  std::expected<void, Error> finish();

  // An error at the current offset, or at a given one.
  Error error(std::string message) const { return error_at(offset_, std::move(message)); }
  Error error_at(size_t offset, std::string message) const;
  // The error for a value of the wrong kind: "invalid type: <found>, expected <expected>".
  Error type_error(std::string_view expected);

  size_t offset() const { return offset_; }
  // Where the key last returned by next_key starts (its opening quote).
  size_t key_offset() const { return key_offset_; }
  std::string_view text() const { return text_; }

 private:
  void skip_whitespace();
  template <class Out>
  std::expected<void, Error> parse_string_into(Out& out);
  std::expected<std::string_view, Error> parse_string_view();
  std::expected<void, Error> expect_literal(std::string_view literal);
  // The text of a number at the cursor, validated against the JSON grammar.
  std::expected<std::string_view, Error> scan_number();
  std::expected<uint64_t, Error> read_unsigned(uint64_t max, std::string_view expected);
  std::expected<void, Error> enter();
  std::expected<void, Error> read_value_into(Value& out);

  std::string_view text_;
  size_t offset_ = 0;
  int depth_ = 0;
  // After '{' or '[' (or a key): no comma is expected before the next item.
  bool first_item_ = false;
  // Keys with escapes are decoded here so next_key can hand out a view.
  std::string key_buffer_;
  size_t key_offset_ = 0;
  // Set by parse_string_view and parse_string_into: whether every escape of the string
  // last read or checked was the writer's own.
  bool as_written_ = true;
};

// Renders a kind for messages: "null", "a boolean", "a number", "a string", ...
std::string_view describe(Kind kind);

}  // namespace json
