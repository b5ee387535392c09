#include "policy/host/host_run.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/pass_error.h"
#include "policy/files/system_error.h"
#include "policy/host/exchange.h"

namespace policy {
namespace {

// How often the reaper looks whether the killed leader can be collected yet.
constexpr std::chrono::milliseconds kReapPollInterval{1};

LifecycleError did_not_terminate() {
  return LifecycleError::HostFailed{"custom host process group did not terminate within " +
                                    std::to_string(kCleanupDeadline.count()) + "ms"};
}

}  // namespace

void HostWorkers::set_done(Worker worker) {
  {
    std::lock_guard lock(mutex_);
    done_[worker] = true;
  }
  changed_.notify_all();
}

bool HostWorkers::wait_all_done_until(HostClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [&] {
    for (bool done : done_) {
      if (!done) return false;
    }
    return true;
  });
}

void BreachChannel::send(const LifecycleError& error) {
  {
    std::lock_guard lock(mutex_);
    if (!breach_) breach_ = error;
  }
  changed_.notify_all();
}

std::optional<LifecycleError> BreachChannel::wait_until(HostClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, deadline, [&] { return breach_.has_value(); });
  return breach_;
}

HostRun::~HostRun() {
  // Normally the cleanup has run and every thread has finished. After a failure to start a
  // thread it has not, and after a cleanup that missed its deadline a worker may still
  // wait on a pipe that something outside the group holds open: the stop signal ends
  // those waits, so every thread can be joined.
  if (leader_ && !group_killed_) leader_->kill_group();
  if (stop_) stop_->raise();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  if (leader_ && !leader_->reaped()) reap_until(HostClock::now() + kCleanupDeadline);
}

std::expected<void, LifecycleError> HostRun::launch(const ExchangeInput& input) {
  ASSIGN_OR_RETURN(StopSignal stop, StopSignal::create(), launch_error);
  stop_.emplace(std::move(stop));
  std::array<Pipe, 3> pipes;
  for (Pipe& pipe : pipes) {
    ASSIGN_OR_RETURN(pipe, open_pipe(), launch_error);
  }
  auto& [input_pipe, output_pipe, error_pipe] = pipes;
  for (const UniqueFd* parent_end : {&input_pipe.write_end, &output_pipe.read_end,
                                     &error_pipe.read_end}) {
    RETURN_IF_ERROR(set_nonblocking(parent_end->get()), launch_error);
  }
  ASSIGN_OR_RETURN(
      GroupLeader leader,
      GroupLeader::start(
          input.program, input.arguments,
          {input_pipe.read_end.get(), output_pipe.write_end.get(), error_pipe.write_end.get()}),
      launch_error);
  leader_.emplace(std::move(leader));
  // The child's ends close here as `pipes` goes out of scope, so that end of file and
  // broken pipes reach each side as soon as the other is done.
  stdin_ = std::move(input_pipe.write_end);
  stdout_ = std::move(output_pipe.read_end);
  stderr_ = std::move(error_pipe.read_end);
  return {};
}

template <class Body>
void HostRun::start_thread(ThreadSlot slot, Body&& body) {
  try {
    threads_[slot] = std::thread(std::forward<Body>(body));
  } catch (const std::system_error&) {
    throw std::runtime_error("failed to spawn thread");
  }
}

void HostRun::start_workers(std::string_view input, uint64_t stdout_limit,
                            uint64_t stderr_limit) {
  start_thread(WriterThread, [this, input] {
    {
      ResultChannel<WriteResult>::Sender sender(channels_.stdin_written);
      try {
        auto written = write_input(stdin_.get(), input, *stop_);
        stdin_.close();  // the host sees end of file
        if (written) sender.send(*written);
      } catch (...) {
        // The sender goes away unsent: the supervisor reports a worker without a result.
      }
      stdin_.close();
    }
    workers_.set_done(HostWorkers::StdinWriter);
  });
  start_thread(StdoutThread, [this, stdout_limit] {
    read_stream(stdout_, HostOutputStream::Stdout, stdout_limit, channels_.stdout_bytes,
                HostWorkers::StdoutReader);
  });
  start_thread(StderrThread, [this, stderr_limit] {
    read_stream(stderr_, HostOutputStream::Stderr, stderr_limit, channels_.stderr_bytes,
                HostWorkers::StderrReader);
  });
}

void HostRun::read_stream(UniqueFd& descriptor, HostOutputStream stream, uint64_t limit,
                          ResultChannel<CaptureResult>& channel, HostWorkers::Worker worker) {
  {
    ResultChannel<CaptureResult>::Sender sender(channel);
    try {
      auto captured = read_bounded(descriptor.get(), stream, limit, *stop_);
      if (captured && !*captured &&
          captured->error().get_if<LifecycleError::CaptureLimitExceeded>()) {
        channels_.breaches.send(captured->error());
      }
      descriptor.close();
      if (captured) sender.send(std::move(*captured));
    } catch (...) {
      // As for the writer: no result is a result the supervisor reports.
    }
    descriptor.close();
  }
  workers_.set_done(worker);
}

void HostRun::reap() {
  ResultChannel<std::expected<void, int>>::Sender sender(reaped_);
  for (;;) {
    auto reaped = leader_->try_reap();
    if (!reaped) return sender.send(std::unexpected(reaped.error()));
    if (*reaped) return sender.send({});
    if (wait_for_stop(*stop_, kReapPollInterval)) return;
  }
}

bool HostRun::leader_has_exited() const {
  if (leader_->reaped()) return true;
  auto status = leader_->exit_status();
  return status && status->has_value();
}

void HostRun::reap_until(HostClock::time_point deadline) {
  for (;;) {
    auto reaped = leader_->try_reap();
    if (!reaped || *reaped || HostClock::now() >= deadline) return;
    std::this_thread::sleep_for(kReapPollInterval);
  }
}

std::expected<void, LifecycleError> HostRun::terminate_and_cleanup() {
  const auto now = HostClock::now();
  if (HostClock::time_point::max() - now < kCleanupDeadline) {
    return std::unexpected(
        LifecycleError::HostFailed{"could not establish custom host cleanup deadline"});
  }
  const auto deadline = now + kCleanupDeadline;
  group_killed_ = true;
  if (const int failed = leader_->kill_group(); failed != 0) {
    // A group that is already gone is what killing it was for.
    if (failed != ESRCH || !leader_has_exited()) {
      return std::unexpected(LifecycleError::HostFailed{
          "could not terminate custom host process group: " + system_error_text(failed)});
    }
  }
  start_thread(ReaperThread, [this] { reap(); });
  if (!workers_.wait_all_done_until(deadline)) return std::unexpected(did_not_terminate());
  auto reaped = reaped_.receive_until(deadline);
  if (auto* result = std::get_if<std::expected<void, int>>(&reaped)) {
    if (*result) return {};
    return std::unexpected(LifecycleError::HostFailed{"could not reap custom host process group: " +
                                                      system_error_text(result->error())});
  }
  return std::unexpected(did_not_terminate());
}

}  // namespace policy
