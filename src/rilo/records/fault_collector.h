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

  // The faults of a model share one copy of its path: a fault's own copy gives way to
  // the one pushed before it, so the copy it was made with is freed at once, and what
  // later compares the faults' paths finds one text.
  void push(Fault fault) {
    if (fault.path == path_) {
      fault.path = path_;
    } else {
      path_ = fault.path;
    }
    faults_.push_back(std::move(fault));
  }

 private:
  std::vector<Fault>& faults_;
  FaultText path_;
};

}  // namespace rilo
