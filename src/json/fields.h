// Reading records: objects with a fixed set of keys, and the small value shapes that
// records are made of.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/pass_error.h"
#include "json/reader.h"

namespace json {

// One accepted key of a record. Several keys may share a slot (spelling variants of
// one field); giving two keys of one slot is a repeated key.
struct Field {
  std::string_view key;
  unsigned slot;
  bool required = false;
};

// The row of `key`, or nullptr when the record does not define it.
const Field* find_field(std::span<const Field> fields, std::string_view key);
// The first required row whose slot is not in `seen`, if any.
const Field* missing_field(std::span<const Field> fields, uint64_t seen);
// "unknown field `k`, expected one of `a`, `b`", the keys in table order.
std::string unknown_field_message(std::string_view key, std::span<const Field> fields);

namespace detail {
// The errors of read_record, made out of line.
Error unknown_field(const Reader& reader, size_t offset, std::string_view key,
                    std::span<const Field> fields);
Error duplicate_field(const Reader& reader, size_t offset, std::string_view key);
}  // namespace detail

// Reads one object whose keys must come from `fields` (at most 64 slots). For each key,
// `read_field(slot)` is called with the reader positioned on its value and must consume
// it. Unknown, repeated and missing required keys are errors naming the key; the
// caller fills defaults for absent optional slots.
template <class ReadField>
std::expected<void, Error> read_record(Reader& reader, std::span<const Field> fields,
                                       ReadField&& read_field) {
  RETURN_IF_ERROR(reader.begin_object());
  uint64_t seen = 0;
  for (;;) {
    ASSIGN_OR_RETURN(const std::optional<std::string_view> key, reader.next_key());
    if (!key) break;
    const size_t key_offset = reader.key_offset();
    const Field* field = find_field(fields, *key);
    if (!field) return std::unexpected(detail::unknown_field(reader, key_offset, *key, fields));
    const uint64_t bit = uint64_t{1} << field->slot;
    if (seen & bit) return std::unexpected(detail::duplicate_field(reader, key_offset, *key));
    seen |= bit;
    RETURN_IF_ERROR(read_field(field->slot));
  }
  if (const Field* missing = missing_field(fields, seen)) {
    return std::unexpected(reader.error_at(reader.offset() - 1,
                                           "missing field `" + std::string(missing->key) + "`"));
  }
  return {};
}

// Reads a string that must be one of `names`; returns its index.
std::expected<size_t, Error> read_enum(Reader& reader, std::span<const std::string_view> names);

// Reads a JSON array, calling `read_element()` for every element.
template <class ReadElement>
std::expected<void, Error> read_array(Reader& reader, ReadElement&& read_element) {
  RETURN_IF_ERROR(reader.begin_array());
  for (;;) {
    ASSIGN_OR_RETURN(const bool more, reader.next_element());
    if (!more) return {};
    RETURN_IF_ERROR(read_element());
  }
}

// Reads an array whose elements are records or values of type T, each read by `read_one`.
template <class T, class ReadOne>
std::expected<void, Error> read_list(Reader& reader, std::vector<T>& out, ReadOne&& read_one) {
  return read_array(reader, [&]() -> std::expected<void, Error> {
    ASSIGN_OR_RETURN(auto item, read_one(reader));
    out.push_back(std::move(item));
    return {};
  });
}

std::expected<void, Error> read_into(Reader& reader, std::string& out);
std::expected<void, Error> read_into(Reader& reader, bool& out);
std::expected<void, Error> read_into(Reader& reader, uint32_t& out);
std::expected<void, Error> read_into(Reader& reader, uint64_t& out);
std::expected<void, Error> read_into(Reader& reader, Value& out);
std::expected<void, Error> read_into(Reader& reader, std::vector<std::string>& out);
// An object of any values, ordered by key; a repeated key: the last one wins.
std::expected<void, Error> read_into(Reader& reader, Object& out);
template <class T>
concept Readable = requires(Reader& reader, T& value) { read_into(reader, value); };

// An array of values, each read by the read_into of its type (records of other layers
// provide theirs next to their types); elements are appended in order.
template <Readable T>
std::expected<void, Error> read_into(Reader& reader, std::vector<T>& out) {
  out.clear();
  return read_array(reader, [&] { return read_into(reader, out.emplace_back()); });
}

// `null` reads as nullopt; anything else as T.
template <class T>
std::expected<void, Error> read_into(Reader& reader, std::optional<T>& out) {
  ASSIGN_OR_RETURN(const Kind kind, reader.peek());
  if (kind == Kind::Null) {
    out.reset();
    return reader.read_null();
  }
  T value{};
  RETURN_IF_ERROR(read_into(reader, value));
  out = std::move(value);
  return {};
}

// Reads a whole text as one value of T with `read_one`, allowing only whitespace after it.
template <class ReadOne>
auto read_document(std::string_view text, ReadOne&& read_one)
    -> decltype(read_one(std::declval<Reader&>())) {
  Reader reader(text);
  // The value may be void: the whole result is passed on, error or not.
  auto value = read_one(reader);
  if (!value) return value;
  RETURN_IF_ERROR(reader.finish());
  return value;
}

}  // namespace json
