// Evaluating one model SQL text with a chosen set of rule codes, and faults reduced to
// what the model rules decide (code, position, message).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/pass_error.h"
#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/thresholds.h"
#include "rilo/records/request.h"
#include "rilo/rules/model/evaluate_model.h"
#include "selected_codes_fixture.h"

namespace rules_test {

inline constexpr std::string_view kModelPath = "models/mart/sales__mart__orders.sql";

// A model with one reference and the given SQL; no audits, tests or contract.
inline rilo::Model model_with_sql(std::string sql, std::string relative_path =
                                                        std::string(kModelPath)) {
  rilo::Model model;
  model.name = "sales__mart__orders";
  model.relative_path = std::move(relative_path);
  model.query_sql = std::move(sql);
  model.references = {rilo::Reference{"ref", "orders", std::nullopt}};
  return model;
}

inline const rilo::RuleMetadata& catalogue_rule(std::string_view code) {
  static const std::vector<rilo::RuleMetadata> rules = rilo::catalogue();
  for (const rilo::RuleMetadata& rule : rules) {
    if (rule.code == code) return rule;
  }
  throw std::logic_error("no catalogue rule " + std::string(code));
}

inline std::expected<std::vector<rilo::Fault>, std::string> evaluate(
    const rilo::Model& model, const std::vector<std::string>& codes,
    const rilo::RiloConfig& config = {}) {
  const rilo::SelectedRuleMap selected = selected_codes(codes);
  rilo::EvaluateRequest request;
  request.config = config;
  request.models = {model};
  ASSIGN_OR_RETURN(
      const auto overrides, rilo::resolve_threshold_overrides(config),
      [](const std::string& error) { return "bad overrides in the fixture: " + error; });
  const rilo::ModelEvaluationContext context{config, selected, request, overrides};
  return rilo::evaluate_model(model, context);
}

struct Seen {
  std::string code;
  uint64_t line = 1;
  uint64_t column = 1;
  std::string message;

  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.code << "@" << seen.line << ":" << seen.column << " " << seen.message;
  }
};

// A fault that carries its rule's catalogue message, as most faults do.
inline Seen catalogue_fault(std::string_view code, uint64_t line = 1, uint64_t column = 1) {
  return {std::string(code), line, column, std::string(catalogue_rule(code).message)};
}

inline std::vector<Seen> seen(const std::vector<rilo::Fault>& faults) {
  std::vector<Seen> out;
  for (const rilo::Fault& fault : faults) {
    out.push_back(Seen{std::string(fault.code), fault.line, fault.column,
                       std::string(fault.message)});
  }
  return out;
}

// The faults of a model that must evaluate; an error fails the test.
inline std::vector<Seen> faults_of(const rilo::Model& model, const std::vector<std::string>& codes,
                                   const rilo::RiloConfig& config = {}) {
  auto faults = evaluate(model, codes, config);
  EXPECT_TRUE(faults.has_value()) << faults.error();
  return faults ? seen(*faults) : std::vector<Seen>{};
}

}  // namespace rules_test
