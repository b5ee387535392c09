/*
 * Adapts toml++ nodes to the reader that fills a RiloConfig. Each value overload checks the node's
 * type and copies the value out, or returns a json::Error carrying the node's source line and
 * column. Helpers list a table's members in the order they appear in the file and name values of
 * the wrong type in the JSON reader's wording.
 */
#include "rilo/config/toml_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "json/writer.h"
#include "rilo/config/toml_values.h"

namespace rilo::config_reading {

std::vector<TomlMember> members_in_document_order(const toml::table& table) {
  std::vector<TomlMember> members;
  members.reserve(table.size());
  for (const auto& [key, value] : table) members.push_back({&key, &value});
  // Sorting by each key's line, then column, recovers the order in which the keys were written;
  // stable_sort keeps ties in iteration order.
  std::stable_sort(members.begin(), members.end(), [](const TomlMember& a, const TomlMember& b) {
    const toml::source_position& pa = a.key->source().begin;
    const toml::source_position& pb = b.key->source().begin;
    return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
  });
  return members;
}

json::Error toml_error(const toml::source_region& where, std::string message) {
  // Nodes that toml++ made up itself carry no position; name the start of the file.
  const toml::source_position begin = where.begin ? where.begin : toml::source_position{1, 1};
  return json::Error{std::move(message), json::TextPosition{begin.line, begin.column}};
}

namespace {

std::string float_text(double value) {
  // NaN and the infinities are spelled as TOML writes them, since JSON has no number text for
  // them.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text;
  json::append_number(text, value);
  return text;
}

// How a value of the wrong type is named: as the JSON reader names it, plus the
// kinds only TOML has.
std::string describe(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return "an object";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "number " + std::to_string(node.as_integer()->get());
    case toml::node_type::floating_point:
      return "number " + float_text(node.as_floating_point()->get());
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    // A node of type none falls through to the generic name.
    case toml::node_type::none: break;
  }
  return "a value";
}

}  // namespace

json::Error TomlSource::type_error(std::string_view expected) const {
  return toml_error(node_->source(),
                    "invalid type: " + describe(*node_) + ", expected " + std::string(expected));
}

ReadResult TomlSource::value(std::string& out) {
  const auto* text = node_->as_string();
  if (!text) return std::unexpected(type_error("a string"));
  out = text->get();
  return {};
}

ReadResult TomlSource::value(bool& out) {
  const auto* flag = node_->as_boolean();
  if (!flag) return std::unexpected(type_error("a boolean"));
  out = flag->get();
  return {};
}

ReadResult TomlSource::value(uint32_t& out) {
  static constexpr std::string_view kExpected = "an unsigned 32-bit integer";
  const auto* integer = node_->as_integer();
  // A negative integer is a type error. For example, -5 gives "invalid type: number -5, expected
  // an unsigned 32-bit integer".
  if (!integer || integer->get() < 0) return std::unexpected(type_error(kExpected));
  const int64_t number = integer->get();
  // Values from 0 to 4294967295 fit. A larger one, such as 4294967296, is an out-of-range value
  // error rather than a type error.
  if (number > int64_t{std::numeric_limits<uint32_t>::max()}) {
    return std::unexpected(toml_error(node_->source(), "invalid value: integer " +
                                                           std::to_string(number) +
                                                           " is out of range, expected " +
                                                           std::string(kExpected)));
  }
  out = static_cast<uint32_t>(number);
  return {};
}

ReadResult TomlSource::value(json::Object& out) {
  const toml::table* table = node_->as_table();
  if (!table) return std::unexpected(type_error("an object"));
  // The table is converted whole into a JSON object instead of being read field by field.
  out = std::move(toml_to_json(*table).as_object());
  return {};
}

}  // namespace rilo::config_reading
