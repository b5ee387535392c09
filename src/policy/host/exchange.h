// One run of a host program: start it in a process group of its own, feed it its input,
// capture its output within limits, enforce the execution timeout, and kill and reap the
// whole group before returning, on every path.
//
// The calling thread supervises; three worker threads serve the pipes (a host may block
// on any of them) and a fourth reaps the group during cleanup. The workers only touch
// their pipe end and report through result channels; the supervisor polls and never
// blocks on a pipe.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "policy/errors/lifecycle_error.h"
#include "policy/host/process.h"

namespace policy {

struct ExecutionTimeout {
  uint64_t seconds = 0;
  uint32_t nanoseconds = 0;  // below one second

  static ExecutionTimeout from_millis(uint64_t millis) {
    return {millis / 1000, static_cast<uint32_t>(millis % 1000) * 1'000'000};
  }
  // As the timeout error reports it; saturates instead of overflowing.
  uint64_t millis() const;
};

struct ExchangeInput {
  std::string program;
  // Each one program argument, passed as is (no shell).
  std::vector<std::string> arguments;
  // Written to the host's standard input, followed by one line feed.
  std::string input;
  ExecutionTimeout timeout;
  uint64_t stdout_limit = 0;
  uint64_t stderr_limit = 0;
};

struct ExchangeOutput {
  std::string stdout_bytes;
  std::string stderr_bytes;
  ExitStatus status;
};

inline constexpr std::chrono::milliseconds kSupervisorPollInterval{10};
inline constexpr std::chrono::milliseconds kCleanupDeadline{2000};

// A failure to start a worker thread is a broken environment, not an answer: it throws
// std::runtime_error("failed to spawn thread") after the group has been killed and
// everything started has been stopped.
std::expected<ExchangeOutput, LifecycleError> exchange(const ExchangeInput& input);

}  // namespace policy
