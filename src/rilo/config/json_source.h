// The JSON reader as a source of configuration values (see config_reading.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "json/fields.h"
#include "json/reader.h"
#include "rilo/config/config_reading.h"

namespace rilo::config_reading {

class JsonSource {
 public:
  explicit JsonSource(json::Reader& reader) : reader_(reader) {}

  template <class ReadField>
  ReadResult record(std::span<const json::Field> fields, ReadField&& read_field) {
    return json::read_record(reader_, fields, read_field);
  }

  template <class ReadElement>
  ReadResult list(ReadElement&& read_element) {
    return json::read_array(reader_, read_element);
  }

  template <class ReadMember>
  ReadResult map(ReadMember&& read_member) {
    if (auto ok = reader_.begin_object(); !ok) return ok;
    for (;;) {
      auto key = reader_.next_key();
      if (!key) return std::unexpected(key.error());
      if (!*key) return {};
      if (auto ok = read_member(std::string(**key)); !ok) return ok;
    }
  }

  ReadResult value(std::string& out) { return json::read_into(reader_, out); }
  ReadResult value(bool& out) { return json::read_into(reader_, out); }
  ReadResult value(uint32_t& out) { return json::read_into(reader_, out); }
  ReadResult value(json::Object& out) { return json::read_into(reader_, out); }

 private:
  json::Reader& reader_;
};

}  // namespace rilo::config_reading
