// What one evaluation hands to every model it evaluates.
#pragma once

#include <span>

#include "rilo/catalogue/selection.h"
#include "rilo/config/config.h"
#include "rilo/config/thresholds.h"
#include "rilo/records/request.h"
#include "rilo/rules/model/star_allowance.h"

namespace rilo {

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
};

}  // namespace rilo
