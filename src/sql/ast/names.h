// Identifiers and dotted object names.
#pragma once

#include <span>
#include <string_view>

#include "sql/position.h"
#include "sql/quoting.h"

namespace sql {

struct Ident {
  // The name without its quotes; a doubled quote inside is already undone.
  std::string_view value;
  QuoteStyle quote = QuoteStyle::None;
  Position position;
};

// a, a.b, "a"."b".c: the parts in order.
struct ObjectName {
  std::span<const Ident> parts;

  Position position() const { return parts.empty() ? Position{} : parts.front().position; }
};

}  // namespace sql
