// The state of one host run: the process group, the parent's pipe ends, the worker threads
// and what they report. The supervisor (exchange.cpp) drives it; whatever happens, its
// destructor leaves no thread, descriptor or unreaped child behind that it could collect.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "policy/errors/lifecycle_error.h"
#include "policy/host/pipe_workers.h"
#include "policy/host/pipes.h"
#include "policy/host/process.h"
#include "policy/host/result_channel.h"

namespace policy {

struct ExchangeInput;

// The workers' done-flags, each set once by its worker as its last act. Waiting on them
// wakes as soon as one is set rather than at the next poll.
class HostWorkers {
 public:
  enum Worker : size_t { StdinWriter, StdoutReader, StderrReader, Count };

  void set_done(Worker worker);
  bool wait_all_done_until(HostClock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<bool, Count> done_{};
};

// The channel on which a reader reports a capture-limit breach the moment it happens, so
// that the supervisor kills the host at once. Keeps the first breach.
class BreachChannel {
 public:
  void send(const LifecycleError& error);
  // Sleeps until `deadline` unless a breach is or becomes known; returns it if so.
  std::optional<LifecycleError> wait_until(HostClock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<LifecycleError> breach_;
};

// What the supervisor receives from the workers (`HostChannels`).
struct HostChannels {
  ResultChannel<WriteResult> stdin_written;
  ResultChannel<CaptureResult> stdout_bytes;
  ResultChannel<CaptureResult> stderr_bytes;
  BreachChannel breaches;
};

class HostRun {
 public:
  HostRun() = default;
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  // Opens the pipes and starts the program as a group leader; a failure is launch_error.
  std::expected<void, LifecycleError> launch(const ExchangeInput& input);
  // Starts the stdin writer and the two readers; throws when a thread cannot be started.
  void start_workers(std::string_view input, uint64_t stdout_limit, uint64_t stderr_limit);

  GroupLeader& leader() { return *leader_; }
  HostChannels& channels() { return channels_; }

  // Kills the whole group, waits for the workers and reaps the leader, all within the
  // cleanup deadline.
  std::expected<void, LifecycleError> terminate_and_cleanup();

 private:
  enum ThreadSlot : size_t { WriterThread, StdoutThread, StderrThread, ReaperThread, Threads };

  template <class Body>
  void start_thread(ThreadSlot slot, Body&& body);
  void read_stream(UniqueFd& descriptor, HostOutputStream stream, uint64_t limit,
                   ResultChannel<CaptureResult>& channel, HostWorkers::Worker worker);
  void reap();
  bool leader_has_exited() const;
  void reap_until(HostClock::time_point deadline);

  std::optional<StopSignal> stop_;
  std::optional<GroupLeader> leader_;
  UniqueFd stdin_;
  UniqueFd stdout_;
  UniqueFd stderr_;
  HostWorkers workers_;
  HostChannels channels_;
  ResultChannel<std::expected<void, int>> reaped_;
  bool group_killed_ = false;
  // Last, so that nothing the threads use is gone before they are joined.
  std::array<std::thread, Threads> threads_;
};

}  // namespace policy
