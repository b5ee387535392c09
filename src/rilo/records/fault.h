// A rule violation and the answer of `evaluate_json`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rilo/records/api_version.h"
#include "rilo/records/fault_text.h"

namespace rilo {

// Positions are 1-based; (1, 1) when a rule has no finer position.
struct Fault {
  FaultText code;
  FaultText path;
  uint64_t line = 1;
  uint64_t column = 1;
  FaultText message;
  FaultText remediation;

  friend bool operator==(const Fault&, const Fault&) = default;
};

// evaluated_models == cache_hits + cache_misses.
struct EvaluateResponse {
  uint32_t version = kApiVersion;
  std::vector<Fault> faults;
  uint64_t evaluated_models = 0;
  uint64_t cache_hits = 0;
  uint64_t cache_misses = 0;
  std::string ruleset_fingerprint;
};

// A fault about a whole file: exactly these texts at position (1, 1), copied.
Fault path_fault(std::string_view path, std::string_view code, std::string_view message,
                 std::string_view remediation);

}  // namespace rilo
