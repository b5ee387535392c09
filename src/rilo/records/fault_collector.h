// The faults of one model evaluation, in push order. Nested visitors share one
// collector by reference on the evaluating thread; a push runs no code of theirs, so one
// push cannot start inside another.
#pragma once

#include <utility>
#include <vector>

#include "rilo/records/fault.h"

namespace rilo {

class FaultCollector {
 public:
  void push(Fault fault) { faults_.push_back(std::move(fault)); }

  const std::vector<Fault>& faults() const { return faults_; }
  std::vector<Fault> take() && { return std::move(faults_); }

 private:
  std::vector<Fault> faults_;
};

}  // namespace rilo
