// Small pieces shared by the record readers.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <string_view>

#include "base/pass_error.h"
#include "json/fields.h"
#include "json/reader.h"

namespace rilo::detail {

// An enumeration spelled as one of `names`, which are in declaration order.
template <class Enum, size_t N>
std::expected<void, json::Error> read_enum_into(json::Reader& reader,
                                                const std::array<std::string_view, N>& names,
                                                Enum& out) {
  ASSIGN_OR_RETURN(auto index, json::read_enum(reader, names));
  out = static_cast<Enum>(index);
  return {};
}

}  // namespace rilo::detail
