// SQL unit test cases and scenarios as the front end describes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace rilo {

// The name table is indexed by enumerator value, so its order must match; for example, TableFn is
// 3 and reads or names as "table_fn".
enum class SqlTestMode { Model, Macro, Udf, TableFn };
inline constexpr std::array<std::string_view, 4> kSqlTestModeNames = {"model", "macro", "udf",
                                                                      "table_fn"};

// These three names match SqlTestMode's last three, but the values differ: Macro is 0 here and 1
// there, so casting one enumeration to the other would change the kind.
enum class DirectTestResourceKind { Macro, Udf, TableFn };
inline constexpr std::array<std::string_view, 3> kDirectTestResourceKindNames = {"macro", "udf",
                                                                                 "table_fn"};

// Returns the table entry at the enumerator's value; for example, SqlTestMode::Udf (2) gives
// "udf".
constexpr std::string_view name(SqlTestMode mode) {
  return kSqlTestModeNames[static_cast<size_t>(mode)];
}
constexpr std::string_view name(DirectTestResourceKind kind) {
  return kDirectTestResourceKindNames[static_cast<size_t>(kind)];
}

struct SqlTestParameterFact {
  std::string name;
  std::string type;
  bool nullable = false;

  // Defaulted equality compares the members in declaration order: name, then type, then nullable.
  friend bool operator==(const SqlTestParameterFact&, const SqlTestParameterFact&) = default;
};

struct SqlTestParameterValueFact {
  std::string name;
  std::string type;
  // Equality of value rests on json::Value's own operator==.
  json::Value value;

  friend bool operator==(const SqlTestParameterValueFact&,
                         const SqlTestParameterValueFact&) = default;
};

struct TestedResource {
  DirectTestResourceKind kind = DirectTestResourceKind::Macro;
  std::string name;

  friend bool operator==(const TestedResource&, const TestedResource&) = default;
};

// One test case of a SQL unit test block.
struct SqlTestFact {
  std::string source_path;
  std::string ownership_root;
  uint64_t block_index = 0;
  std::string name;
  std::optional<std::string> explicit_name;
  std::optional<std::string> parent_name;
  std::optional<std::string> case_name;
  std::optional<uint64_t> case_index;
  std::optional<std::string> case_fingerprint;
  std::vector<SqlTestParameterFact> parameter_schema;
  std::vector<SqlTestParameterValueFact> parameters;
  SqlTestMode mode = SqlTestMode::Model;
  std::vector<std::string> expected_model_names;
  std::vector<std::string> assertion_names;
  std::vector<std::string> assertion_target_model_names;
  std::vector<std::string> target_model_names;
  std::vector<TestedResource> tested_resources;

  // Memberwise equality also compares the vectors element by element, so the same names in a
  // different order make two facts unequal.
  friend bool operator==(const SqlTestFact&, const SqlTestFact&) = default;
};

struct SqlScenarioFact {
  std::string source_path;
  std::string ownership_root;
  std::string name;
  std::optional<std::string> description;
  std::vector<std::string> expected_model_names;
  std::vector<std::string> assertion_names;
  std::vector<std::string> assertion_target_model_names;
  std::vector<std::string> target_model_names;

  // Two scenarios are equal only when every member matches, including the order within each name
  // vector.
  friend bool operator==(const SqlScenarioFact&, const SqlScenarioFact&) = default;
};

}  // namespace rilo
