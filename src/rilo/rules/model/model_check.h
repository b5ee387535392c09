// What every model check is given, and what it may answer.
#pragma once

#include <expected>
#include <string>

#include "rilo/records/fault_collector.h"
#include "rilo/records/model.h"
#include "rilo/rules/model/evaluation_context.h"
#include "rilo/rules/model/facts.h"

namespace rilo {

struct ModelCheckInput {
  const Model& model;
  const ModelEvaluationContext& context;
  const ModelFacts& facts;
  FaultCollector& faults;
};

// Checks report by pushing faults; an error ends the whole model evaluation.
using CheckResult = std::expected<void, std::string>;

}  // namespace rilo
