// An untyped JSON tree, for values whose shape the system does not define
// (model configuration, declaration values, custom-host payloads).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace json {

class Value;

using Array = std::vector<Value>;
// Keys ordered byte-wise: std::string compares its characters as unsigned bytes.
using Object = std::map<std::string, Value, std::less<>>;

class Value {
 public:
  // Integers that fit are kept exactly (non-negative ones as uint64_t, negative ones as
  // int64_t); every other number is a double.
  using Storage =
      std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, Array, Object>;

  Value() : storage_(nullptr) {}
  Value(std::nullptr_t) : storage_(nullptr) {}
  Value(bool b) : storage_(b) {}
  Value(int i) : storage_(int64_t{i}) {}
  Value(unsigned u) : storage_(uint64_t{u}) {}
  Value(int64_t i) : storage_(i) {}
  Value(uint64_t u) : storage_(u) {}
  Value(double d) : storage_(d) {}
  Value(std::string s) : storage_(std::move(s)) {}
  Value(std::string_view s) : storage_(std::string(s)) {}
  Value(const char* s) : storage_(std::string(s)) {}
  Value(Array a) : storage_(std::move(a)) {}
  Value(Object o) : storage_(std::move(o)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(storage_); }
  bool is_bool() const { return std::holds_alternative<bool>(storage_); }
  bool is_string() const { return std::holds_alternative<std::string>(storage_); }
  bool is_array() const { return std::holds_alternative<Array>(storage_); }
  bool is_object() const { return std::holds_alternative<Object>(storage_); }
  bool is_number() const {
    return std::holds_alternative<int64_t>(storage_) ||
           std::holds_alternative<uint64_t>(storage_) || std::holds_alternative<double>(storage_);
  }

  // The accessors below require the matching kind.
  bool as_bool() const { return std::get<bool>(storage_); }
  const std::string& as_string() const { return std::get<std::string>(storage_); }
  const Array& as_array() const { return std::get<Array>(storage_); }
  Array& as_array() { return std::get<Array>(storage_); }
  const Object& as_object() const { return std::get<Object>(storage_); }
  Object& as_object() { return std::get<Object>(storage_); }

  // The string when this is one, else nullptr.
  const std::string* if_string() const { return std::get_if<std::string>(&storage_); }
  const Object* if_object() const { return std::get_if<Object>(&storage_); }
  const Array* if_array() const { return std::get_if<Array>(&storage_); }

  const Storage& storage() const { return storage_; }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  Storage storage_;
};

}  // namespace json
