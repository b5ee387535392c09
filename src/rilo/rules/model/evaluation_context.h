// What one evaluation hands to every model it evaluates.
#pragma once

#include <optional>
#include <span>

#include "rilo/catalogue/selection.h"
#include "rilo/config/config.h"
#include "rilo/config/thresholds.h"
#include "rilo/records/request.h"
#include "rilo/rules/model/star_allowance.h"

namespace rilo {

struct ScheduledCheck;

struct ModelEvaluationContext {
  const RiloConfig& config;
  // A check runs only when its code is a key, and makes its faults from that entry.
  const SelectedRuleMap& selected;
  // Read only by the project-wide checks.
  const EvaluateRequest& request;
  // In configuration order, globs compiled once per evaluation.
  std::span<const ResolvedThresholdOverride> threshold_overrides;
  // Compiled for the first model that needs it (ZEMTS201), then shared.
  StarAllowance star_allowance{};
  // scheduled_checks(selected), when the evaluation has worked it out once for all its
  // models; without it each model works it out again.
  std::optional<std::span<const ScheduledCheck>> checks{};
};

}  // namespace rilo
