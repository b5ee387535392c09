// Lists of tree nodes (views of pointer arrays in the parse arena) and kind checks.
#pragma once

#include <span>

namespace sql {

template <class T>
using List = std::span<const T* const>;

// The node as its concrete kind, or nullptr when it is of another kind:
// as<Binary>(expr), as<Select>(query.body), as<Table>(join.relation).
template <class T, class Base>
const T* as(const Base* node) {
  return node && node->kind == T::kKind ? static_cast<const T*>(node) : nullptr;
}

}  // namespace sql
