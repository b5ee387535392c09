// The faults of one model evaluation, in push order. Nested visitors share one
// collector, so it admits one push at a time: a push that starts while another is in
// progress is a broken invariant and throws std::logic_error.
#pragma once

#include <atomic>
#include <concepts>
#include <stdexcept>
#include <utility>
#include <vector>

#include "rilo/records/fault.h"

namespace rilo {

class FaultCollector {
 public:
  FaultCollector() = default;
  // Moving hands over the faults; a collector is never moved while a push runs.
  FaultCollector(FaultCollector&& other) noexcept : faults_(std::move(other.faults_)) {}
  FaultCollector& operator=(FaultCollector&& other) noexcept {
    faults_ = std::move(other.faults_);
    return *this;
  }

  void push(Fault fault) {
    push_made([&] { return std::move(fault); });
  }

  // Builds the fault while the collector is held, so a maker that pushes again (or a
  // concurrent push) is caught instead of interleaving.
  template <std::invocable Make>
  void push_made(Make&& make) {
    Hold hold(busy_);
    faults_.push_back(std::forward<Make>(make)());
  }

  const std::vector<Fault>& faults() const { return faults_; }
  std::vector<Fault> take() && { return std::move(faults_); }

 private:
  class Hold {
   public:
    explicit Hold(std::atomic_flag& busy) : busy_(busy) {
      if (busy_.test_and_set(std::memory_order_acquire)) {
        throw std::logic_error("FaultCollector: push while another push is in progress");
      }
    }
    ~Hold() { busy_.clear(std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    std::atomic_flag& busy_;
  };

  std::vector<Fault> faults_;
  std::atomic_flag busy_;
};

}  // namespace rilo
