// Data types as written in casts and typed literals: names and words keep their case.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sql/ast/names.h"
#include "sql/position.h"

namespace sql {

struct DataType;

// One argument of a type: DECIMAL(16, 2) has two literal arguments, MAP(VARCHAR, INT)
// two type arguments, STRUCT(a INT) one named type argument.
struct TypeArg {
  const Ident* field = nullptr;     // the field name of STRUCT(a INT) or STRUCT<a INT>
  bool colon = false;               // STRUCT<a: INT>
  const DataType* type = nullptr;   // a nested type, or nullptr for a literal
  std::string_view literal;         // a number or a quoted string, as written
  bool not_null = false;            // OBJECT(a VARCHAR NOT NULL)
};

enum class TypeBrackets : uint8_t { None, Parens, Angle };

struct DataType {
  Position position;
  ObjectName name;                  // int, public.my_type, "char"
  std::span<const Ident> words;     // the rest of the name: DOUBLE PRECISION, CHARACTER VARYING
  TypeBrackets brackets = TypeBrackets::None;
  std::span<const TypeArg> args;
  // After the arguments: TIMESTAMP(3) WITH TIME ZONE, CHAR(10) CHARACTER SET utf8mb4
  std::span<const Ident> suffix;
  // INT[] and INT[3]: one entry per pair of brackets, the size as written or "".
  std::span<const std::string_view> dimensions;
};

}  // namespace sql
