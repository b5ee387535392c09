// A string read from JSON that keeps the JSON it was read from, for large texts that
// are written out again whole and may never be needed as text: a model's SQL enters the
// digest of its cache identity on every run, and a model the cache answers is never
// parsed. When the document held exactly the bytes the writer writes for the string
// (Reader::check_string tells), reading checks it without decoding it, writing copies
// those bytes, and the text is decoded from them the first time it is asked for.
// Otherwise the string is decoded when read and written as any string. Either way the
// bytes written are the same.
//
// The kept JSON is a view of the document that was read: a KeptString read from a
// document must not be used once that document is gone. Asking for the text may decode
// it (and let_text_go undoes that), so one value is not to be read from two threads at
// once. Assigning a string drops the kept JSON.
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
#include "json/written_string.h"

namespace json {

class KeptString {
 public:
  KeptString() = default;
  // Implicit, as a string's value would be.
  KeptString(std::string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)

  KeptString& operator=(std::string text) {
    text_ = std::move(text);
    json_ = {};
    pending_ = false;
    return *this;
  }

  const std::string& text() const {
    if (pending_) decode();
    return text_;
  }
  operator const std::string&() const { return text(); }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return text(); }    // NOLINT(google-explicit-constructor)
  // The kept JSON, quotes included; empty when there is none to copy.
  std::string_view json() const { return json_; }

  // Lets the decoded text go when the kept JSON can give it again, for a text not needed
  // for a while: the next ask decodes it anew. Views of the text end here.
  void let_text_go() const {
    if (json_.empty() || pending_) return;
    std::string().swap(text_);
    pending_ = true;
  }

  // Equal texts are equal strings, whatever JSON either was read from.
  friend bool operator==(const KeptString& left, const KeptString& right) {
    return left.text() == right.text();
  }
  friend bool operator==(const KeptString& left, std::string_view right) {
    return left.text() == right;
  }
  friend bool operator==(const KeptString& left, const std::string& right) {
    return left.text() == right;
  }
  friend bool operator==(const KeptString& left, const char* right) {
    return left.text() == right;
  }

  friend std::expected<void, Error> read_into(Reader& reader, KeptString& out) {
    out = std::string();
    ASSIGN_OR_RETURN(const std::string_view json, reader.check_string());
    if (reader.string_as_written()) {
      out.json_ = json;
      out.pending_ = true;
      return {};
    }
    // Spelled otherwise (\/, \u00e9, ...): decoded now, from the JSON just checked.
    Reader again(json);
    return again.append_string_to(out.text_);
  }

 private:
  // The JSON was checked when it was read and found as the writer writes it.
  void decode() const {
    append_written_string(json_, text_);
    pending_ = false;
  }

  mutable std::string text_;
  std::string_view json_;
  // The text is still to be decoded from json_.
  mutable bool pending_ = false;
};

inline void write_json(Writer& writer, const KeptString& value, KeyOrder) {
  if (value.json().empty()) {
    writer.string(value.text());
  } else {
    writer.raw(value.json());
  }
}

}  // namespace json
