#include "rilo/config/toml_values.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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

json::Value scalar_to_json(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return json::Value(node.as_string()->get());
    case toml::node_type::integer: return integer_to_json(node.as_integer()->get());
    case toml::node_type::floating_point: return float_to_json(node.as_floating_point()->get());
    case toml::node_type::boolean: return json::Value(node.as_boolean()->get());
    case toml::node_type::date: return json::Value(toml_text(*node.as_date()));
    case toml::node_type::time: return json::Value(toml_text(*node.as_time()));
    case toml::node_type::date_time: return json::Value(toml_text(*node.as_date_time()));
    case toml::node_type::table:
    case toml::node_type::array:
    case toml::node_type::none: break;
  }
  return json::Value();
}

// A table or array being converted: its source, how far the conversion has got, the
// value built so far and the key it goes under in the table that holds it.
struct OpenContainer {
  const toml::table* table = nullptr;
  toml::table::const_iterator next_member;
  const toml::array* array = nullptr;
  size_t next_element = 0;
  json::Value value;
  std::string key;
};

// Opens `node` when it is a table or an array; false for a scalar.
bool open_container(const toml::node& node, std::string key, std::vector<OpenContainer>& open) {
  const toml::table* table = node.as_table();
  const toml::array* array = node.as_array();
  if (!table && !array) return false;
  OpenContainer& container = open.emplace_back();
  container.key = std::move(key);
  if (table) {
    container.table = table;
    container.next_member = table->begin();
    container.value = json::Object();
  } else {
    container.array = array;
    json::Array elements;
    elements.reserve(array->size());
    container.value = std::move(elements);
  }
  return true;
}

void add_to(OpenContainer& container, std::string key, json::Value value) {
  if (container.table) {
    container.value.as_object().insert_or_assign(std::move(key), std::move(value));
  } else {
    container.value.as_array().push_back(std::move(value));
  }
}

}  // namespace

// The open containers are kept on the heap rather than in recursive calls, so that a
// configuration nested as deep as allowed converts on a small thread stack.
json::Value toml_to_json(const toml::node& node) {
  std::vector<OpenContainer> open;
  if (!open_container(node, {}, open)) return scalar_to_json(node);
  for (;;) {
    OpenContainer& top = open.back();
    const toml::node* child = nullptr;
    std::string key;
    if (top.table && top.next_member != top.table->end()) {
      key = top.next_member->first.str();
      child = &top.next_member->second;
      ++top.next_member;
    } else if (top.array && top.next_element < top.array->size()) {
      child = top.array->get(top.next_element++);
    }
    if (child) {
      // Opening a container may move `top`; a scalar goes in at once.
      if (!open_container(*child, key, open)) add_to(top, std::move(key), scalar_to_json(*child));
      continue;
    }
    OpenContainer done = std::move(open.back());
    open.pop_back();
    if (open.empty()) return std::move(done.value);
    add_to(open.back(), std::move(done.key), std::move(done.value));
  }
}

}  // namespace rilo
