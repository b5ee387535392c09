// How rules make faults. The rule's catalogue entry supplies the code and the default
// texts; any record with `code`, `message` and `remediation` texts serves, so this
// layer needs nothing from the catalogue. A built-in rule's message and remediation are
// lasting texts (fault_text.h), which a fault refers to instead of copying.
#pragma once

#include <optional>
#include <string_view>

#include "rilo/records/fault.h"
#include "rilo/records/model.h"
#include "sql/position.h"

namespace rilo {

template <class Rule>
concept RuleTexts = requires(const Rule& rule) {
  FaultText(rule.code);
  FaultText(rule.message);
  FaultText(rule.remediation);
};

// At the position when one is given, else at (1, 1).
template <RuleTexts Rule>
Fault fault(const Model& model, const Rule& rule, std::optional<sql::Position> at = std::nullopt) {
  const sql::Position position = at.value_or(sql::Position{});
  return Fault{FaultText(rule.code),    FaultText(model.relative_path),
               position.line,           position.column,
               FaultText(rule.message), FaultText(rule.remediation)};
}

// As `fault`, with the rule's message replaced, and its remediation when one is given.
template <RuleTexts Rule>
Fault custom_fault_impl(const Model& model, const Rule& rule, std::optional<sql::Position> at,
                        std::string_view message,
                        std::optional<std::string_view> remediation = std::nullopt) {
  const sql::Position position = at.value_or(sql::Position{});
  return Fault{FaultText(rule.code),
               FaultText(model.relative_path),
               position.line,
               position.column,
               FaultText(message),
               remediation ? FaultText(*remediation) : FaultText(rule.remediation)};
}

}  // namespace rilo
