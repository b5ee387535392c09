// Records as tables of (key, writer) in declaration order; the sorted order is derived
// from the same table at compile time, so the two forms cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "json/writer.h"
#include "rilo/records/record_writer.h"

namespace rilo::detail {

// One key of a record and the function that writes its value. A plain function pointer, rather
// than a capturing callable, lets the field tables be constexpr arrays built from captureless
// lambdas.
template <class Record>
struct FieldWriter {
  std::string_view key;
  // Gets the KeyOrder so a member that is itself a record can pass it on to its own write_json.
  void (*write)(json::Writer& writer, const Record& record, KeyOrder order);
};

// Returns 0..N-1 ordered by comparing keys byte-wise with string_view's operator<. For keys {"b",
// "a", "c"} it gives {1, 0, 2}. consteval forces the work to compile time. uint8_t indices cap a
// table at 256 fields. std::sort is not stable, so duplicate keys would come out in an unspecified
// relative order.
template <class Record, size_t N>
consteval std::array<uint8_t, N> sorted_positions(
    const std::array<FieldWriter<Record>, N>& fields) {
  std::array<uint8_t, N> positions{};
  for (size_t i = 0; i < N; ++i) positions[i] = static_cast<uint8_t>(i);
  std::sort(positions.begin(), positions.end(),
            [&](uint8_t a, uint8_t b) { return fields[a].key < fields[b].key; });
  return positions;
}

template <class Record, size_t N>
void write_record(json::Writer& writer, const Record& record,
                  const std::array<FieldWriter<Record>, N>& fields,
                  const std::array<uint8_t, N>& sorted, KeyOrder order) {
  writer.begin_object();
  for (size_t i = 0; i < N; ++i) {
    // Declared reads the table in place. Any other KeyOrder indexes through sorted, where
    // sorted[i] is the table index of the i-th key in byte-wise order.
    const FieldWriter<Record>& field = fields[order == KeyOrder::Declared ? i : sorted[i]];
    writer.key(field.key);
    // The key has already been emitted, so each field writer writes exactly one JSON value.
    field.write(writer, record, order);
  }
  writer.end_object();
}

// Writes only the value, never the key, so an absent optional still leaves its key in the object,
// followed by null.
inline void write_optional(json::Writer& writer, const std::optional<std::string>& value) {
  if (value) {
    writer.string(*value);
  } else {
    writer.null();
  }
}

inline void write_optional(json::Writer& writer, const std::optional<bool>& value) {
  if (value) {
    writer.boolean(*value);
  } else {
    writer.null();
  }
}

inline void write_optional(json::Writer& writer, const std::optional<uint64_t>& value) {
  if (value) {
    writer.number(*value);
  } else {
    writer.null();
  }
}

// Strings are written in vector order; an empty vector yields [].
inline void write_strings(json::Writer& writer, const std::vector<std::string>& values) {
  writer.begin_array();
  for (const std::string& value : values) writer.string(value);
  writer.end_array();
}

// Object members are already in byte-wise key order, which both forms want.
inline void write_object(json::Writer& writer, const json::Object& object) {
  writer.begin_object();
  // key() returns the writer, so the member's value can be chained right after its key.
  for (const auto& [key, value] : object) writer.key(key).value(value);
  writer.end_object();
}

}  // namespace rilo::detail
