// Reading a RiloConfig from any source of values: the JSON reader (request `config`)
// and a TOML table (vantrel_project.toml). The keys are stated once, in config_fields.h;
// the value types and the start of each record here; a source only knows how to walk
// its own values.
//
// A source offers:
//   record(fields, read_field)  an object whose keys come from `fields`; read_field(slot)
//                               reads the value of each key; unknown, repeated and missing
//                               required keys are errors
//   list(read_element)          an array; read_element() reads each element
//   map(read_member)            an object of any keys; read_member(key) reads each value
//   value(x)                    a string, bool, unsigned 32-bit integer or untyped object
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/pass_error.h"
#include "json/error.h"
#include "json/fields.h"
#include "json/record_fields.h"
#include "json/value.h"
#include "rilo/config/config.h"
#include "rilo/config/config_fields.h"

namespace rilo::config_reading {

using ReadResult = std::expected<void, json::Error>;

template <class Source>
ReadResult read(Source& source, std::string& out);
template <class Source>
ReadResult read(Source& source, bool& out);
template <class Source>
ReadResult read(Source& source, uint32_t& out);
template <class Source>
ReadResult read(Source& source, json::Object& out);
template <class Source, class T>
ReadResult read(Source& source, std::vector<T>& out);
template <class Source, class V>
ReadResult read(Source& source, std::map<std::string, V>& out);
template <class Source, ConfigRecord Record>
ReadResult read(Source& source, Record& out);

// Where a record starts before its keys are read. Default records are built outside the
// templates: GCC 12 fails on the default member initialisers of these records inside a
// template.
void start_record(SqlTestPolicyConfig& out);
void start_record(LayoutConfig& out);
void start_record(RiloConfig& out);
// A present `cache` table starts from false, unlike the default record.
void start_record(CacheConfig& out);
// List entries are new, empty values already.
template <ConfigRecord Record>
void start_record(Record&) {}

template <class Source>
ReadResult read(Source& source, std::string& out) {
  return source.value(out);
}

template <class Source>
ReadResult read(Source& source, bool& out) {
  return source.value(out);
}

template <class Source>
ReadResult read(Source& source, uint32_t& out) {
  return source.value(out);
}

template <class Source>
ReadResult read(Source& source, json::Object& out) {
  return source.value(out);
}

// A present list replaces the default one; it never extends it.
template <class Source, class T>
ReadResult read(Source& source, std::vector<T>& out) {
  out.clear();
  return source.list([&]() -> ReadResult {
    T item{};
    RETURN_IF_ERROR(read(source, item));
    out.push_back(std::move(item));
    return {};
  });
}

// A repeated key in a map: the last one wins, as in every untyped object.
template <class Source, class V>
ReadResult read(Source& source, std::map<std::string, V>& out) {
  out.clear();
  return source.map([&](std::string key) -> ReadResult {
    V value{};
    RETURN_IF_ERROR(read(source, value));
    out.insert_or_assign(std::move(key), std::move(value));
    return {};
  });
}

// A record: its keys come from its table; absent optional keys keep the start values.
template <class Source, ConfigRecord Record>
ReadResult read(Source& source, Record& out) {
  static constexpr const auto& fields = ConfigFields<Record>::table;
  start_record(out);
  return source.record(fields.keys, [&](unsigned slot) {
    return json::visit_member(fields, slot, [&](const auto& row) -> ReadResult {
      return read(source, out.*row.member);
    });
  });
}

}  // namespace rilo::config_reading
