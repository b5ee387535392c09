// How rules make faults. The rule's catalogue entry supplies the code and the default
// texts; any record with `code`, `message` and `remediation` texts serves, so this
// layer needs nothing from the catalogue.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "rilo/records/fault.h"
#include "rilo/records/model.h"
#include "sql/position.h"

namespace rilo {

template <class Rule>
concept RuleTexts = requires(const Rule& rule) {
  { rule.code } -> std::convertible_to<std::string_view>;
  { rule.message } -> std::convertible_to<std::string_view>;
  { rule.remediation } -> std::convertible_to<std::string_view>;
};

// At the position when one is given, else at (1, 1).
template <RuleTexts Rule>
Fault fault(const Model& model, const Rule& rule, std::optional<sql::Position> at = std::nullopt) {
  const sql::Position position = at.value_or(sql::Position{});
  return Fault{std::string(rule.code),    model.relative_path,
               position.line,             position.column,
               std::string(rule.message), std::string(rule.remediation)};
}

// As `fault`, with the rule's message replaced, and its remediation when one is given.
template <RuleTexts Rule>
Fault custom_fault_impl(const Model& model, const Rule& rule, std::optional<sql::Position> at,
                        std::string message,
                        std::optional<std::string> remediation = std::nullopt) {
  Fault made = fault(model, rule, at);
  made.message = std::move(message);
  if (remediation) made.remediation = std::move(*remediation);
  return made;
}

}  // namespace rilo
