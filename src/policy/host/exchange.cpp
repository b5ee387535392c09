#include "policy/host/exchange.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/pass_error.h"
#include "policy/host/host_run.h"
#include "policy/host/pipe_workers.h"

namespace policy {
namespace {

static_assert(std::is_same_v<HostClock::duration, std::chrono::nanoseconds>);

constexpr uint64_t kNanosPerSecond = 1'000'000'000;

// now + timeout, or nullopt when the clock cannot represent that instant.
std::optional<HostClock::time_point> deadline_after(HostClock::time_point now,
                                                    ExecutionTimeout timeout) {
  const auto room = static_cast<uint64_t>((HostClock::time_point::max() - now).count());
  if (timeout.seconds > room / kNanosPerSecond) return std::nullopt;
  const uint64_t total = timeout.seconds * kNanosPerSecond + timeout.nanoseconds;
  if (total > room) return std::nullopt;
  return now + std::chrono::nanoseconds(static_cast<int64_t>(total));
}

// exec takes C strings: a NUL inside one would silently cut it short.
std::expected<void, LifecycleError> refuse_nul_bytes(const ExchangeInput& input) {
  constexpr char kNul = '\0';
  if (input.program.find(kNul) != std::string::npos) {
    return std::unexpected(LifecycleError::HostLaunch{"program contains a NUL byte"});
  }
  for (size_t i = 0; i < input.arguments.size(); ++i) {
    if (input.arguments[i].find(kNul) != std::string::npos) {
      return std::unexpected(LifecycleError::HostLaunch{
          "argument " + std::to_string(i + 1) + " contains a NUL byte"});
    }
  }
  return {};
}

// Waits for one worker's result until the deadline; a value already sent is taken even
// after it.
template <class T>
std::expected<T, LifecycleError> receive_before(ResultChannel<T>& receiver,
                                                HostClock::time_point deadline,
                                                const ExecutionTimeout& timeout) {
  auto received = receiver.receive_until(deadline);
  if (auto* value = std::get_if<T>(&received)) return std::move(*value);
  if (std::holds_alternative<TimedOut>(received)) {
    return std::unexpected(LifecycleError::HostTimeout{timeout.millis()});
  }
  return std::unexpected(
      LifecycleError::HostFailed{"custom host I/O worker stopped without a result"});
}

struct CollectedStreams {
  std::string stdout_bytes;
  std::string stderr_bytes;
  WriteResult stdin_written;
};

std::expected<CollectedStreams, LifecycleError> collect_streams(HostChannels& channels,
                                                                HostClock::time_point deadline,
                                                                const ExecutionTimeout& timeout) {
  // A reader first has to report in time, then its read itself may have failed.
  ASSIGN_OR_RETURN(auto stdout_read, receive_before(channels.stdout_bytes, deadline, timeout));
  ASSIGN_OR_RETURN(std::string stdout_bytes, std::move(stdout_read));
  ASSIGN_OR_RETURN(auto stderr_read, receive_before(channels.stderr_bytes, deadline, timeout));
  ASSIGN_OR_RETURN(std::string stderr_bytes, std::move(stderr_read));
  ASSIGN_OR_RETURN(auto written, receive_before(channels.stdin_written, deadline, timeout));
  return CollectedStreams{std::move(stdout_bytes), std::move(stderr_bytes), written};
}

// Ends the run with `error`, unless the cleanup itself fails: then that is the news.
std::unexpected<LifecycleError> fail_after_cleanup(HostRun& run, LifecycleError error) {
  auto cleaned = run.terminate_and_cleanup();
  return std::unexpected(cleaned ? std::move(error) : std::move(cleaned.error()));
}

// The host has exited: its group is killed (members may still run), then its output is
// read to the end.
std::expected<ExchangeOutput, LifecycleError> finish_exited(HostRun& run, ExitStatus status,
                                                            HostClock::time_point deadline,
                                                            const ExecutionTimeout& timeout) {
  RETURN_IF_ERROR(run.terminate_and_cleanup());
  ASSIGN_OR_RETURN(auto streams, collect_streams(run.channels(), deadline, timeout));
  // A failed host often stops reading first; its own failure is the better news then.
  if (status.success() && !streams.stdin_written) {
    return std::unexpected(launch_error(streams.stdin_written.error()));
  }
  return ExchangeOutput{std::move(streams.stdout_bytes), std::move(streams.stderr_bytes),
                        status};
}

std::expected<ExchangeOutput, LifecycleError> supervise(HostRun& run,
                                                        HostClock::time_point deadline,
                                                        const ExecutionTimeout& timeout) {
  auto next_wake = HostClock::now();
  for (;;) {
    if (auto breach = run.channels().breaches.wait_until(next_wake)) {
      return fail_after_cleanup(run, std::move(*breach));
    }
    auto exited = run.leader().exit_status();
    if (!exited) return fail_after_cleanup(run, launch_error(exited.error()));
    if (*exited) return finish_exited(run, **exited, deadline, timeout);
    const auto now = HostClock::now();
    if (now >= deadline) {
      return fail_after_cleanup(run, LifecycleError::HostTimeout{timeout.millis()});
    }
    next_wake = std::min(now + kSupervisorPollInterval, deadline);
  }
}

}  // namespace

uint64_t ExecutionTimeout::millis() const {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const uint64_t fraction = nanoseconds / 1'000'000;
  if (seconds > (kMax - fraction) / 1000) return kMax;
  return seconds * 1000 + fraction;
}

std::expected<ExchangeOutput, LifecycleError> exchange(const ExchangeInput& input) {
  const auto deadline = deadline_after(HostClock::now(), input.timeout);
  if (!deadline) {
    return std::unexpected(LifecycleError::Message{"custom host timeout is too large"});
  }
  RETURN_IF_ERROR(refuse_nul_bytes(input));
  HostRun run;
  RETURN_IF_ERROR(run.launch(input));
  run.start_workers(input.input, input.stdout_limit, input.stderr_limit);
  return supervise(run, *deadline, input.timeout);
}

}  // namespace policy
