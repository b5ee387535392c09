#include "rilo/config/toml_values.h"

#include <cmath>
#include <sstream>
#include <string>

namespace rilo {
namespace {

template <class T>
std::string toml_text(const T& value) {
  std::ostringstream out;
  out << value;
  return std::move(out).str();
}

json::Value float_to_json(double value) {
  if (std::isnan(value)) return json::Value("nan");
  if (std::isinf(value)) return json::Value(value < 0 ? "-inf" : "inf");
  return json::Value(value);
}

json::Value integer_to_json(int64_t value) {
  if (value < 0) return json::Value(value);
  return json::Value(static_cast<uint64_t>(value));
}

json::Value array_to_json(const toml::array& array) {
  json::Array out;
  out.reserve(array.size());
  for (const toml::node& element : array) out.push_back(toml_to_json(element));
  return json::Value(std::move(out));
}

json::Value table_to_json(const toml::table& table) {
  json::Object out;
  for (const auto& [key, value] : table) out.insert_or_assign(std::string(key.str()), toml_to_json(value));
  return json::Value(std::move(out));
}

}  // namespace

json::Value toml_to_json(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table: return table_to_json(*node.as_table());
    case toml::node_type::array: return array_to_json(*node.as_array());
    case toml::node_type::string: return json::Value(node.as_string()->get());
    case toml::node_type::integer: return integer_to_json(node.as_integer()->get());
    case toml::node_type::floating_point: return float_to_json(node.as_floating_point()->get());
    case toml::node_type::boolean: return json::Value(node.as_boolean()->get());
    case toml::node_type::date: return json::Value(toml_text(*node.as_date()));
    case toml::node_type::time: return json::Value(toml_text(*node.as_time()));
    case toml::node_type::date_time: return json::Value(toml_text(*node.as_date_time()));
    case toml::node_type::none: break;
  }
  return json::Value();
}

}  // namespace rilo
