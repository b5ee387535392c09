// The JSON reader as a source of configuration values (see config_reading.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/pass_error.h"
#include "json/fields.h"
#include "json/reader.h"
#include "rilo/config/config_reading.h"

namespace rilo::config_reading {

// Adapts a json::Reader to the source interface that config_reading::read calls. It holds a
// reference, so the reader must outlive it.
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
    // The map ends when next_key yields no key, and the first member that fails ends the whole map
    // with that error.
    RETURN_IF_ERROR(reader_.begin_object());
    for (;;) {
      ASSIGN_OR_RETURN(const std::optional<std::string_view> key, reader_.next_key());
      if (!key) return {};
      // The key is copied into an owned string because read_member takes a std::string that it
      // moves into the map.
      RETURN_IF_ERROR(read_member(std::string(*key)));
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
