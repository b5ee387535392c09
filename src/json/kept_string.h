// A string read from JSON that keeps the JSON it was read from, for texts that are
// written out again whole: a model's SQL enters the digest of its cache identity on every
// run, and escaping it anew cost more than reading it. When the document held exactly the
// bytes the writer writes for the string (Reader::read_string_into tells), writing the
// string copies them; otherwise it is written as any string. Either way the bytes are
// the same.
//
// The kept JSON is a view of the document that was read: a KeptString read from a
// document must not be written once that document is gone. Assigning a string drops it.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "base/pass_error.h"
#include "json/error.h"
#include "json/reader.h"
#include "json/record_fields.h"
#include "json/writer.h"

namespace json {

class KeptString {
 public:
  KeptString() = default;
  // Implicit, as a string's value would be.
  KeptString(std::string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)

  KeptString& operator=(std::string text) {
    text_ = std::move(text);
    json_ = {};
    return *this;
  }

  const std::string& text() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return text_; }    // NOLINT(google-explicit-constructor)
  // The kept JSON, quotes included; empty when there is none to copy.
  std::string_view json() const { return json_; }

  // Equal texts are equal strings, whatever JSON either was read from.
  friend bool operator==(const KeptString& left, const KeptString& right) {
    return left.text_ == right.text_;
  }
  friend bool operator==(const KeptString& left, std::string_view right) {
    return left.text_ == right;
  }
  friend bool operator==(const KeptString& left, const std::string& right) {
    return left.text_ == right;
  }
  friend bool operator==(const KeptString& left, const char* right) {
    return left.text_ == right;
  }

  friend std::expected<void, Error> read_into(Reader& reader, KeptString& out) {
    out.json_ = {};
    ASSIGN_OR_RETURN(out.json_, reader.read_string_into(out.text_));
    return {};
  }

 private:
  std::string text_;
  std::string_view json_;
};

inline void write_json(Writer& writer, const KeptString& value, KeyOrder) {
  if (value.json().empty()) {
    writer.string(value.text());
  } else {
    writer.raw(value.json());
  }
}

}  // namespace json
