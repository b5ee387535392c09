// Small pieces shared by the record readers.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/fields.h"
#include "json/reader.h"

namespace rilo::detail {

// An enumeration spelled as one of `names`, which are in declaration order.
template <class Enum, size_t N>
std::expected<void, json::Error> read_enum_into(json::Reader& reader,
                                                const std::array<std::string_view, N>& names,
                                                Enum& out) {
  auto index = json::read_enum(reader, names);
  if (!index) return std::unexpected(index.error());
  out = static_cast<Enum>(*index);
  return {};
}

// read_record only hands out slots of its own table; anything else is a coding error.
[[noreturn]] inline void bad_slot(unsigned slot) {
  throw std::logic_error("record reader got a slot outside its table: " + std::to_string(slot));
}

}  // namespace rilo::detail
