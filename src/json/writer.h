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

// Integers in plain decimal; doubles in the shortest text that reads back to the same
// value, with ".0" added when that text would otherwise read as an integer.
// JSON has no infinities or NaN: they are written as null.
void append_number(std::string& out, uint64_t value);
void append_number(std::string& out, int64_t value);
void append_number(std::string& out, double value);

// Writes a tree; objects come out in their (byte-wise) key order.
void append_value(std::string& out, const Value& value);
std::string to_json(const Value& value);

// A small stateful writer that places the commas, for records written field by field.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);
  Writer& string(std::string_view text);
  Writer& boolean(bool b);
  Writer& null();
  Writer& number(uint64_t n);
  Writer& number(int64_t n);
  Writer& number(double n);
  Writer& value(const Value& v);
  // `json` must already be one complete JSON value.
  Writer& raw(std::string_view json);

  std::string& out() { return out_; }

 private:
  void before_value();

  std::string& out_;
  // One flag per open container: whether it already holds an element.
  std::vector<bool> has_element_;
  bool after_key_ = false;
};

}  // namespace json
