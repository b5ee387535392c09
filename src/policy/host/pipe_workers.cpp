#include "policy/host/pipe_workers.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "base/pass_error.h"
#include "policy/files/system_error.h"

namespace policy {
namespace {

// A write into a pipe whose reader is gone raises SIGPIPE, whose default action ends the
// whole process. The process's dispositions belong to the interpreter or its embedder and
// must stay as they are, so this thread blocks SIGPIPE in its own signal mask instead:
// the signal that a failed write raises is directed at the writing thread, so it stays
// pending here rather than being delivered anywhere, and the write reports EPIPE. The
// pending signal is then consumed with a zero-timeout sigtimedwait, so nothing is left
// behind whatever the thread does next. The mask is this thread's own and it ends with
// the thread, so it never needs restoring.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &sigpipe_, nullptr);
  }
  // After an EPIPE: takes the SIGPIPE it raised, if the process did not ignore it.
  void consume_pending() const {
    const timespec no_wait{0, 0};
    while (::sigtimedwait(&sigpipe_, nullptr, &no_wait) == SIGPIPE) {
    }
  }

 private:
  sigset_t sigpipe_;
};

// Writes all of `bytes`; nullopt when stopped.
std::optional<WriteResult> write_all(int descriptor, std::string_view bytes,
                                     const StopSignal& stop, const SigpipeGuard& guard) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      const int failure = errno;
      if (failure == EPIPE) guard.consume_pending();
      return std::unexpected(failure);
    }
    ASSIGN_OR_RETURN(const Readiness ready, wait_ready(descriptor, POLLOUT, stop));
    if (ready == Readiness::Stopped) return std::nullopt;
  }
  return WriteResult{};
}

}  // namespace

std::optional<WriteResult> write_input(int descriptor, std::string_view input,
                                       const StopSignal& stop) {
  const SigpipeGuard guard;
  auto written = write_all(descriptor, input, stop, guard);
  if (!written || !*written) return written;
  return write_all(descriptor, "\n", stop, guard);
}

std::optional<CaptureResult> read_bounded(int descriptor, HostOutputStream stream, uint64_t limit,
                                          const StopSignal& stop) {
  std::string collected;
  char chunk[kPipeChunkBytes];
  for (;;) {
    const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
    if (count == 0) return collected;
    if (count > 0) {
      const uint64_t room = limit > collected.size() ? limit - collected.size() : 0;
      if (room < static_cast<uint64_t>(count)) {
        return std::unexpected(LifecycleError::CaptureLimitExceeded{stream, limit});
      }
      collected.append(chunk, static_cast<size_t>(count));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return std::unexpected(launch_error(errno));
    ASSIGN_OR_RETURN(const Readiness ready, wait_ready(descriptor, POLLIN, stop), launch_error);
    if (ready == Readiness::Stopped) return std::nullopt;
  }
}

LifecycleError launch_error(int error_number) {
  return LifecycleError::HostLaunch{system_error_text(error_number)};
}

}  // namespace policy
