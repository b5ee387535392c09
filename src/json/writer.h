// Compact JSON writing: no whitespace between tokens, the system's one escaping form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace json {

// Appends `text` as a JSON string: `\"`, `\\`, `\b \t \n \f \r`, other characters
// below 0x20 as `\u00xx` (lowercase hex); everything else, `/`, DEL and non-ASCII
// included, as is.
void append_string(std::string& out, std::string_view text);

// For writers that size their buffer first: the room write_string_at needs for a text
// of `size` bytes (each byte may become a 6-byte escape, and the bytes are copied 16 at
// a time), and the room write_number_at needs.
constexpr size_t string_room(size_t size) { return 2 + size * 6 + 16; }
inline constexpr size_t kNumberRoom = 20;
// Write at `out` as append_string and append_number do; return the end of the text.
char* write_string_at(char* out, std::string_view text);
char* write_number_at(char* out, uint64_t value);

// Integers in plain decimal; doubles in the shortest text that reads back to the same
// value, with ".0" added when that text would otherwise read as an integer.
// JSON has no infinities or NaN: they are written as null.
void append_number(std::string& out, uint64_t value);
void append_number(std::string& out, int64_t value);
void append_number(std::string& out, double value);

// Writes a tree; objects come out in their (byte-wise) key order.
void append_value(std::string& out, const Value& value);
std::string to_json(const Value& value);

// Takes a writer's text as it is made, for text that is consumed rather than kept (a
// digest): large raw values are handed over as they are, never copied into the text.
class TextConsumer {
 public:
  // Raw values this large or larger are handed over.
  static constexpr size_t kHandedOverBytes = 1024;

  // Takes the text written so far, leaving it empty, and then `json`, the bytes that
  // follow it.
  virtual void take(std::string& text, std::string_view json) = 0;

 protected:
  ~TextConsumer() = default;
};

// A small stateful writer that places the commas, for records written field by field.
class Writer {
 public:
  explicit Writer(std::string& out, TextConsumer* consumer = nullptr)
      : out_(out), consumer_(consumer) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);
  // A key that needs no escape, written as it is (record tables check theirs when they
  // are compiled).
  Writer& plain_key(std::string_view name);
  Writer& string(std::string_view text);
  Writer& boolean(bool b);
  Writer& null();
  Writer& number(uint64_t n);
  Writer& number(int64_t n);
  Writer& number(double n);
  Writer& value(const Value& v);
  // `json` must already be one complete JSON value.
  Writer& raw(std::string_view json);
  // One complete JSON value that `append(out)` appends to the text.
  template <class Append>
  Writer& write_value(Append&& append) {
    before_value();
    append(out_);
    return *this;
  }

  std::string& out() { return out_; }

 private:
  void before_value();

  std::string& out_;
  TextConsumer* consumer_;
  // Whether the innermost open container already holds an element, and the same for
  // each container around it.
  bool has_element_ = false;
  std::vector<bool> outer_has_element_;
  bool after_key_ = false;
};

}  // namespace json
