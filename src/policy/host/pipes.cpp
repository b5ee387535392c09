/*
 * Creates the pipes and stop signal for a host run, makes pipe ends non-blocking, and waits until
 * a pipe end is ready or the stop signal is raised. Every pipe end is close-on-exec and kept off
 * descriptors 0 to 2. Worker threads call wait_ready after EAGAIN; the reaper sleeps through
 * wait_for_stop.
 */
#include "policy/host/pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/pass_error.h"

namespace policy {
namespace {

constexpr int kFirstFreeDescriptor = 3;

// Moves a descriptor that landed on a standard stream's number above them.
std::expected<UniqueFd, int> above_standard_streams(UniqueFd descriptor) {
  if (descriptor.get() >= kFirstFreeDescriptor) return descriptor;
  // The lowest free number is taken; for example, if descriptor 0 was closed and pipe2 returned 0,
  // this yields 3 or higher, still close-on-exec.
  const int moved = ::fcntl(descriptor.get(), F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  if (moved < 0) return std::unexpected(errno);
  return UniqueFd(moved);
}

// Hangup or error also counts as raised, not only readable data.
bool is_raised(const pollfd& stop) { return (stop.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

}  // namespace

std::expected<Pipe, int> open_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(errno);
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  ASSIGN_OR_RETURN(auto read_moved, above_standard_streams(std::move(read_end)));
  ASSIGN_OR_RETURN(auto write_moved, above_standard_streams(std::move(write_end)));
  return Pipe{std::move(read_moved), std::move(write_moved)};
}

std::expected<void, int> set_nonblocking(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) {
    return std::unexpected(errno);
  }
  return {};
}

std::expected<StopSignal, int> StopSignal::create() {
  ASSIGN_OR_RETURN(auto pipe, open_pipe());
  return StopSignal(std::move(pipe));
}

std::expected<Readiness, int> wait_ready(int descriptor, short events, const StopSignal& stop) {
  for (;;) {
    pollfd watched[2] = {{descriptor, events, 0}, {stop.descriptor(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    // Stop is checked first, so when both fire the wait reports Stopped.
    if (is_raised(watched[1])) return Readiness::Stopped;
    if (watched[0].revents != 0) return Readiness::Ready;
  }
}

bool wait_for_stop(const StopSignal& stop, std::chrono::milliseconds timeout) {
  pollfd watched = {stop.descriptor(), POLLIN, 0};
  const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
  // A timeout (0) or a poll failure (-1) returns false.
  return ready > 0 && is_raised(watched);
}

}  // namespace policy
