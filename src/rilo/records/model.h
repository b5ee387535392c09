// A compiled model of the project as the front end describes it, with the records it
// is made of. Every field has a default, so `{}` is a valid model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/kept_string.h"
#include "json/value.h"

namespace rilo {

struct Reference {
  std::string ref_kind;
  std::string ref_name;
  std::optional<std::string> ref_package;

  friend bool operator==(const Reference&, const Reference&) = default;
};

struct Column {
  std::string name;
  // Read from `type` or `data_type`; always written back as `type`.
  std::string type;
  std::optional<bool> nullable;
  uint32_t audit_count = 0;

  friend bool operator==(const Column&, const Column&) = default;
};

struct DeclarationMember {
  std::string name;
  json::Value value;

  friend bool operator==(const DeclarationMember&, const DeclarationMember&) = default;
};

// An enum or constant declaration. `value` is any JSON; null stands for "not given".
struct Declaration {
  std::string name;
  std::string relative_path;
  std::vector<DeclarationMember> members;
  json::Value value;
  std::optional<std::string> value_type;
  std::optional<std::string> render_as;

  friend bool operator==(const Declaration&, const Declaration&) = default;
};

struct Model {
  std::string name;
  // The model's identity for caching, ordering and faults.
  std::string relative_path;
  // Kept with the request's JSON of them: cache identities copy it, and the SQL of a
  // model the cache answers is never decoded.
  json::KeptString query_sql;
  json::KeptString authored_sql;
  json::Object config;
  std::vector<Reference> references;
  std::vector<Column> columns;
  std::vector<std::string> enum_columns;
  std::vector<Declaration> enum_declarations;
  std::vector<Declaration> constant_declarations;
  uint32_t declared_audit_count = 0;
  uint32_t targeting_test_count = 0;

  friend bool operator==(const Model&, const Model&) = default;
};

}  // namespace rilo
