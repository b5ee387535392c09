// Where the rules of one model evaluation put their faults: appended, in push order, to
// a list the evaluation owns (so the faults of many models can share one list). Nested
// visitors share one collector; a push only appends, so it cannot run into another.
#pragma once

#include <utility>
#include <vector>

#include "rilo/records/fault.h"

namespace rilo {

class FaultCollector {
 public:
  explicit FaultCollector(std::vector<Fault>& faults) : faults_(faults) {}

  void push(Fault fault) { faults_.push_back(std::move(fault)); }

 private:
  std::vector<Fault>& faults_;
};

}  // namespace rilo
