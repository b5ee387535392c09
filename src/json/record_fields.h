// A record described once: a table of its keys, the members they fill and whether they
// must be given. The same table drives the strict reader (unknown, repeated and missing
// keys named in its key order) and the writer (every key, in declared or sorted order),
// so adding a field is one row.
//
//   constexpr auto kReferenceFields = json::record_fields(
//       json::field("ref_kind", &Reference::ref_kind),
//       json::field("ref_package", &Reference::ref_package));
//
// Values are read with the `read_into` overload of their type and written with the
// `write_json` overload of their type; records of other layers provide theirs next to
// their types, where argument-dependent lookup finds them.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/error.h"
#include "json/fields.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace json {

enum class Presence : uint8_t {
  // May be absent; the member then keeps the value it had.
  Optional,
  // Absent is an error that names the key.
  Required,
  // Another spelling of the key in the row before: it fills the same member (giving
  // both is a repeated key), and it is never written.
  Alias,
};

// Declared: keys in the order of the table. Sorted: keys byte-wise at every depth,
// the canonical form, so a record can be fingerprinted without first becoming a tree.
enum class KeyOrder { Declared, Sorted };

template <class Record, class T>
struct Member {
  using value_type = T;

  std::string_view key;
  T Record::*member;
  Presence presence = Presence::Optional;
  // Reads the value in place of T's read_into, for a value with checks of its own.
  std::expected<void, Error> (*read)(Reader& reader, T& out) = nullptr;
};

template <class Record, class T>
constexpr Member<Record, T> field(std::string_view key, T Record::*member,
                                  Presence presence = Presence::Optional,
                                  std::expected<void, Error> (*read)(Reader&, T&) = nullptr) {
  return Member<Record, T>{key, member, presence, read};
}

template <class Record, class... T>
struct RecordFields {
  static constexpr size_t kSize = sizeof...(T);
  static_assert(kSize > 0 && kSize <= 64, "a record has between 1 and 64 keys");

  std::tuple<Member<Record, T>...> members;
  // For the reader: each key with the slot of the member it fills. A slot is the
  // position of that member's first row, so an alias shares the slot before it.
  std::array<Field, kSize> keys{};
  // For the writer: the positions of the written rows, in declared and in sorted order.
  std::array<uint8_t, kSize> declared{};
  std::array<uint8_t, kSize> sorted{};
  size_t written = 0;

  consteval explicit RecordFields(Member<Record, T>... rows) : members(rows...) {
    const std::array<std::string_view, kSize> names{rows.key...};
    const std::array<Presence, kSize> presences{rows.presence...};
    for (size_t i = 0; i < kSize; ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (names[j] == names[i]) throw "a key appears twice in a record table";
      }
      // Keys are written as they stand (Writer::plain_key).
      for (const char c : names[i]) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
          throw "a record key must need no escape";
        }
      }
      unsigned slot = static_cast<unsigned>(i);
      if (presences[i] == Presence::Alias) {
        if (i == 0) throw "an alias needs a key before it";
        slot = keys[i - 1].slot;
      } else {
        declared[written++] = static_cast<uint8_t>(i);
      }
      keys[i] = Field{names[i], slot, presences[i] == Presence::Required};
    }
    sorted = declared;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(written),
              [&](uint8_t a, uint8_t b) { return names[a] < names[b]; });
  }
};

// The bytes a written record takes besides its values: braces, keys, colons and commas.
template <class Record, class... T>
constexpr size_t framing_bytes(const RecordFields<Record, T...>& fields) {
  size_t bytes = 2;
  for (size_t i = 0; i < fields.written; ++i) {
    bytes += fields.keys[fields.declared[i]].key.size() + 3 + (i > 0 ? 1 : 0);
  }
  return bytes;
}

// The table of a record; every row must describe a member of the same record.
template <class Record, class... T>
consteval RecordFields<Record, T...> record_fields(Member<Record, T>... rows) {
  return RecordFields<Record, T...>(rows...);
}

// Calls `visit(row)` with the row at `position` (below kSize), through a table of one
// function per row, so a key costs one indirect call whatever the record's size.
template <class Fields, class Visit>
decltype(auto) visit_member(const Fields& fields, size_t position, Visit&& visit) {
  using Result = decltype(visit(std::get<0>(fields.members)));
  using Thunk = Result (*)(const Fields&, Visit&);
  return [&]<size_t... I>(std::index_sequence<I...>) -> Result {
    static constexpr Thunk kThunks[] = {
        [](const Fields& table, Visit& call) -> Result { return call(std::get<I>(table.members)); }...};
    return kThunks[position](fields, visit);
  }(std::make_index_sequence<Fields::kSize>{});
}

// Reads one object into `out` (see read_record for the errors). Absent optional keys
// leave their members as they were.
template <class Record, class... T>
std::expected<void, Error> read_fields(Reader& reader, const RecordFields<Record, T...>& fields,
                                       Record& out) {
  return read_record(reader, fields.keys, [&](unsigned slot) {
    return visit_member(fields, slot, [&](const auto& row) -> std::expected<void, Error> {
      auto& value = out.*row.member;
      if (row.read) return row.read(reader, value);
      return read_into(reader, value);
    });
  });
}

// Writes every key of the record (absent optional values as null), so equal records
// always give equal bytes.
template <class Record, class... T>
void write_fields(Writer& writer, const RecordFields<Record, T...>& fields, const Record& record,
                  KeyOrder order) {
  const auto& positions = order == KeyOrder::Sorted ? fields.sorted : fields.declared;
  writer.begin_object();
  for (size_t i = 0; i < fields.written; ++i) {
    visit_member(fields, positions[i], [&](const auto& row) {
      writer.plain_key(row.key);
      write_json(writer, record.*row.member, order);
    });
  }
  writer.end_object();
}

// Records whose values are all texts, unsigned numbers and optional booleans, written by
// the ten thousand (faults, a model's columns), are written in one pass into room sized
// beforehand, the text around their values fixed when compiled: token by token through a
// Writer, the bookkeeping cost more than the texts.
template <class T>
concept FlatText = std::convertible_to<const T&, std::string_view>;
template <class T>
concept FlatValue = FlatText<T> || std::same_as<T, uint32_t> || std::same_as<T, uint64_t> ||
                    std::same_as<T, std::optional<bool>>;

template <FlatValue T>
size_t flat_room(const T& value) {
  if constexpr (FlatText<T>) {
    return string_room(std::string_view(value).size());
  } else if constexpr (std::same_as<T, std::optional<bool>>) {
    return 5;  // false
  } else {
    return kNumberRoom;
  }
}

template <FlatValue T>
char* write_flat_at(char* out, const T& value) {
  if constexpr (FlatText<T>) {
    return write_string_at(out, std::string_view(value));
  } else if constexpr (std::same_as<T, std::optional<bool>>) {
    const std::string_view text = !value ? "null" : *value ? "true" : "false";
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  } else {
    return write_number_at(out, uint64_t{value});
  }
}

// The text around the values of a record written in one key order: piece i comes before
// value i (`{"code":`, `,"path":`, ...) and the last piece closes the object (`}`).
template <const auto& kFields, KeyOrder kOrder>
struct RecordFraming {
  static constexpr size_t kValues = kFields.written;
  static constexpr auto kPositions = kOrder == KeyOrder::Sorted ? kFields.sorted : kFields.declared;
  static constexpr auto kText = [] {
    std::array<char, framing_bytes(kFields)> text{};
    size_t at = 0;
    for (size_t i = 0; i < kValues; ++i) {
      text[at++] = i == 0 ? '{' : ',';
      text[at++] = '"';
      for (const char c : kFields.keys[kPositions[i]].key) text[at++] = c;
      text[at++] = '"';
      text[at++] = ':';
    }
    text[at] = '}';
    return text;
  }();
  static constexpr auto kStarts = [] {
    std::array<size_t, kValues + 2> starts{};
    for (size_t i = 1; i <= kValues; ++i) {
      // `{` or `,`, the quoted key and `:`.
      starts[i] = starts[i - 1] + kFields.keys[kPositions[i - 1]].key.size() + 4;
    }
    starts[kValues + 1] = kText.size();
    return starts;
  }();

  static char* put_piece(char* out, size_t i) {
    const size_t size = kStarts[i + 1] - kStarts[i];
    std::memcpy(out, kText.data() + kStarts[i], size);
    return out + size;
  }
};

template <const auto& kFields, KeyOrder kOrder, class Record>
void append_flat_record(std::string& out, const Record& record) {
  using Framing = RecordFraming<kFields, kOrder>;
  [&]<size_t... I>(std::index_sequence<I...>) {
    const size_t room =
        Framing::kText.size() +
        (flat_room(record.*std::get<Framing::kPositions[I]>(kFields.members).member) + ... + 0);
    const size_t start = out.size();
    out.resize_and_overwrite(start + room, [&](char* buffer, size_t) {
      char* at = buffer + start;
      ((at = Framing::put_piece(at, I),
        at = write_flat_at(at, record.*std::get<Framing::kPositions[I]>(kFields.members).member)),
       ...);
      at = Framing::put_piece(at, Framing::kValues);
      return static_cast<size_t>(at - buffer);
    });
  }(std::make_index_sequence<Framing::kValues>{});
}

// The values records are made of.
inline void write_json(Writer& writer, const std::string& value, KeyOrder) { writer.string(value); }
inline void write_json(Writer& writer, const Value& value, KeyOrder) { writer.value(value); }

template <std::same_as<bool> Bool>
void write_json(Writer& writer, Bool value, KeyOrder) {
  writer.boolean(value);
}

template <class Unsigned>
  requires std::same_as<Unsigned, uint32_t> || std::same_as<Unsigned, uint64_t>
void write_json(Writer& writer, Unsigned value, KeyOrder) {
  writer.number(uint64_t{value});
}

template <class T>
concept Writable = requires(Writer& writer, const T& value) {
  write_json(writer, value, KeyOrder::Declared);
};

template <Writable T>
void write_json(Writer& writer, const std::optional<T>& value,
                KeyOrder order = KeyOrder::Declared) {
  if (value) {
    write_json(writer, *value, order);
  } else {
    writer.null();
  }
}

template <Writable T>
void write_json(Writer& writer, const std::vector<T>& values,
                KeyOrder order = KeyOrder::Declared) {
  writer.begin_array();
  for (const T& value : values) write_json(writer, value, order);
  writer.end_array();
}

// Map members come out in key order, which both orders want.
template <Writable V, class Compare>
void write_json(Writer& writer, const std::map<std::string, V, Compare>& map,
                KeyOrder order = KeyOrder::Declared) {
  writer.begin_object();
  for (const auto& [key, value] : map) {
    writer.key(key);
    write_json(writer, value, order);
  }
  writer.end_object();
}

}  // namespace json
