// The table of model checks: which codes each row serves, when it runs, and what runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_metadata.h"
#include "rilo/catalogue/rule_registry.h"
#include "rilo/catalogue/selection.h"
#include "rilo/rules/model/model_check.h"

namespace rilo {

enum class CheckGate : uint8_t {
  Always,
  NonPassthrough,  // skipped for a model that only passes one import through
};

inline constexpr size_t kMaxRowCodes = 3;

// The selected entries of a row's codes, in the row's order; nullptr where a code is
// not selected.
using RowRules = std::array<const RuleMetadata*, kMaxRowCodes>;

using CheckFunction = CheckResult (*)(const ModelCheckInput& input, const RowRules& rules);

struct ModelCheck {
  std::array<RuleCode, kMaxRowCodes> codes;  // unused slots empty
  CheckGate gate = CheckGate::Always;
  CheckFunction check = nullptr;
};

// Every row, in the order the checks run.
std::span<const ModelCheck> model_checks();

struct ScheduledCheck {
  const ModelCheck* row;
  RowRules rules;
};

// The rows that run for this evaluation: those with at least one code selected. The
// passthrough gate needs the model's facts, so run_checks applies it.
std::vector<ScheduledCheck> scheduled_checks(const SelectedRuleMap& selected);

// Runs the rows in order; the first error ends the run.
CheckResult run_checks(std::span<const ScheduledCheck> checks, const ModelCheckInput& input);

}  // namespace rilo
