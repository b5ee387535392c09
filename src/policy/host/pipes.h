// Pipes for talking to a child process, and waiting on a pipe end without blocking for
// good: every wait can be called off through a stop signal.
#pragma once

#include <chrono>
#include <expected>
#include <utility>

#include "policy/files/unique_fd.h"

namespace policy {

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends close-on-exec, so no other child ever inherits them, and numbered above the
// standard streams, so that placing them on 0, 1 and 2 in a child never overwrites one
// with another (which could happen if the caller had closed its own standard streams).
// The error is an errno value.
std::expected<Pipe, int> open_pipe();

// Makes reads and writes on this end return instead of blocking; the other end of the
// pipe is a separate open file and keeps its own mode.
std::expected<void, int> set_nonblocking(int descriptor);

// A one-way alarm shared by threads: once raised it stays raised, and wakes every wait
// below that names it.
class StopSignal {
 public:
  // The error is an errno value.
  static std::expected<StopSignal, int> create();

  // Safe to call more than once, from the owning thread.
  void raise() { write_end_.close(); }
  // The descriptor that becomes readable (end of file) once raised.
  int descriptor() const { return read_end_.get(); }

 private:
  explicit StopSignal(Pipe pipe)
      : read_end_(std::move(pipe.read_end)), write_end_(std::move(pipe.write_end)) {}

  UniqueFd read_end_;
  UniqueFd write_end_;
};

enum class Readiness { Ready, Stopped };

// Waits until `descriptor` is ready for `events` (POLLIN or POLLOUT; a hang-up or an error
// on it counts as ready, so that the next read or write reports it) or until the stop
// signal is raised. An interrupted wait is resumed. The error is an errno value.
std::expected<Readiness, int> wait_ready(int descriptor, short events, const StopSignal& stop);

// Sleeps until the stop signal is raised or about `timeout` has passed (a signal handler
// running on this thread may end the sleep early); true when raised.
bool wait_for_stop(const StopSignal& stop, std::chrono::milliseconds timeout);

}  // namespace policy
