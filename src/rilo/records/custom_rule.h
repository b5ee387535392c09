// Project-defined rules and the host process that evaluates them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"

namespace rilo {

// A rule a project defines itself: its catalogue texts, the fingerprint of its implementation, an
// optional source and position, and more. Equality compares every field.
struct CustomRule {
  std::string code;
  std::string family;
  std::string slug;
  std::string message;
  std::string remediation;
  bool enabled_by_default = false;
  std::string implementation_fingerprint;
  std::optional<std::string> source;
  uint64_t source_line = 0;
  uint64_t source_column = 0;
  std::string owner;
  bool project_wide = false;
  std::string check_name;
  uint32_t test_case_count = 0;

  friend bool operator==(const CustomRule&, const CustomRule&) = default;
};

// The program, arguments, millisecond timeout, runtime version and JSON payload for the host
// process that evaluates custom rules. Equality compares every field.
struct CustomHostSpec {
  std::string program;
  std::vector<std::string> arguments;
  uint64_t timeout_millis = 0;
  std::string runtime_version;
  json::Value payload;

  friend bool operator==(const CustomHostSpec&, const CustomHostSpec&) = default;
};

}  // namespace rilo
