// The requests of `evaluate_json` and `selected_codes_json`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rilo/config/config.h"
#include "rilo/records/api_version.h"
#include "rilo/records/custom_rule.h"
#include "rilo/records/model.h"
#include "rilo/records/scope_index.h"
#include "rilo/records/sql_test.h"

namespace rilo {

// Every key has a default, so `{}` is a valid request.
struct EvaluateRequest {
  uint32_t version = kApiVersion;
  std::string project_dir = ".";
  RiloConfig config;
  std::vector<Model> models;
  std::vector<SqlTestFact> sql_tests;
  std::vector<SqlScenarioFact> sql_scenarios;
  std::vector<Declaration> public_enums;
  std::vector<Declaration> public_constants;
  ScopeIndexFacts scope_index;
  std::vector<CustomRule> custom_rules;
  std::optional<CustomHostSpec> custom_host;
  // When given, it stands in for reading the project's policy files.
  std::optional<std::string> project_fingerprint;
};

// All three keys are required.
struct ResolveRulesRequest {
  uint32_t version = kApiVersion;
  RiloConfig config;
  std::vector<CustomRule> custom_rules;
};

}  // namespace rilo
