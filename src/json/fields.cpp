/*
 * Helpers for reading records and small value shapes: key lookup in a field table, a check for
 * missing required slots, and the messages for unknown keys and variants. The read_into overloads
 * fill one concrete type each, so the templates for vectors and optionals can dispatch on the
 * element type.
 */
#include "json/fields.h"

#include "base/pass_error.h"

namespace json {
namespace {

// Example: {"a", "b"} gives "`a`, `b`"; no names give an empty string.
std::string backticked_list(std::span<const std::string_view> names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) list += ", ";
    list += "`";
    list += names[i];
    list += "`";
  }
  return list;
}

// What the reader wanted instead of an unknown key or value.
std::string expected_one_of(std::span<const std::string_view> names) {
  if (names.empty()) return "there are no accepted values";
  if (names.size() == 1) return "expected " + backticked_list(names);
  return "expected one of " + backticked_list(names);
}

}  // namespace

// Linear scan in table order; the pointer is into the caller's table.
const Field* find_field(std::span<const Field> fields, std::string_view key) {
  for (const Field& field : fields) {
    if (field.key == key) return &field;
  }
  return nullptr;
}

const Field* missing_field(std::span<const Field> fields, uint64_t seen) {
  for (const Field& field : fields) {
    // Any key of a slot sets its bit, so a required row is met by any spelling. Example: slot 3
    // with seen = 0b0101 has bit 8 clear, so that row is returned.
    if (field.required && !(seen & (uint64_t{1} << field.slot))) return &field;
  }
  return nullptr;
}

std::string unknown_field_message(std::string_view key, std::span<const Field> fields) {
  std::vector<std::string_view> names;
  names.reserve(fields.size());
  // Every key is listed, spelling variants of one slot included.
  for (const Field& field : fields) names.push_back(field.key);
  return "unknown field `" + std::string(key) + "`, " + expected_one_of(names);
}

namespace detail {

Error unknown_field(const Reader& reader, size_t offset, std::string_view key,
                    std::span<const Field> fields) {
  return reader.error_at(offset, unknown_field_message(key, fields));
}

Error duplicate_field(const Reader& reader, size_t offset, std::string_view key) {
  return reader.error_at(offset, "duplicate field `" + std::string(key) + "`");
}

}  // namespace detail

std::expected<size_t, Error> read_enum(Reader& reader, std::span<const std::string_view> names) {
  RETURN_IF_ERROR(reader.peek());
  // The offset is taken before the string is read, so an unknown variant is reported where its
  // string starts.
  const size_t start = reader.offset();
  ASSIGN_OR_RETURN(const std::string text, reader.read_string());
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  return std::unexpected(
      reader.error_at(start, "unknown variant `" + text + "`, " + expected_one_of(names)));
}

std::expected<void, Error> read_into(Reader& reader, std::string& out) {
  ASSIGN_OR_RETURN(out, reader.read_string());
  return {};
}

std::expected<void, Error> read_into(Reader& reader, bool& out) {
  ASSIGN_OR_RETURN(out, reader.read_bool());
  return {};
}

std::expected<void, Error> read_into(Reader& reader, uint32_t& out) {
  ASSIGN_OR_RETURN(out, reader.read_u32());
  return {};
}

std::expected<void, Error> read_into(Reader& reader, uint64_t& out) {
  ASSIGN_OR_RETURN(out, reader.read_u64());
  return {};
}

std::expected<void, Error> read_into(Reader& reader, Value& out) {
  ASSIGN_OR_RETURN(out, reader.read_value());
  return {};
}

std::expected<void, Error> read_into(Reader& reader, std::vector<std::string>& out) {
  // Cleared first, so reading replaces the contents rather than appending to them.
  out.clear();
  return read_array(reader, [&]() -> std::expected<void, Error> {
    ASSIGN_OR_RETURN(std::string value, reader.read_string());
    out.push_back(std::move(value));
    return {};
  });
}

std::expected<void, Error> read_into(Reader& reader, Object& out) {
  ASSIGN_OR_RETURN(const Kind kind, reader.peek());
  // Checking the kind first gives a type error naming an object instead of reading a whole value
  // of the wrong kind.
  if (kind != Kind::Object) return std::unexpected(reader.type_error("an object"));
  ASSIGN_OR_RETURN(Value value, reader.read_value());
  out = std::move(value.as_object());
  return {};
}

}  // namespace json
