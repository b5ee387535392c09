// A child process started as the leader of a process group of its own, so that it and
// everything it starts can be killed together.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace policy {

// How a process ended.
struct ExitStatus {
  enum class Kind { Exited, Signalled };
  Kind kind = Kind::Exited;
  // The exit code, or the number of the signal that ended it.
  int number = 0;
  bool core_dumped = false;

  bool success() const { return kind == Kind::Exited && number == 0; }
  // "exit status: 3", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
  std::string text() const;

  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// The descriptors a child gets as its standard input, output and error.
struct ChildStreams {
  int input;
  int output;
  int error;
};

class GroupLeader {
 public:
  // Starts `program` (looked up on PATH when it holds no slash) with `arguments`, the
  // caller's environment and working directory, as the leader of a new process group.
  // No shell is involved. The child starts with SIGPIPE and SIGXFSZ at their defaults and
  // no signal blocked, as programs expect, whatever the caller ignores or blocks. The
  // error is an errno value.
  static std::expected<GroupLeader, int> start(const std::string& program,
                                               const std::vector<std::string>& arguments,
                                               ChildStreams streams);

  GroupLeader(GroupLeader&& other) noexcept
      : id_(other.id_), reaped_(other.reaped_.load()) {
    other.reaped_ = true;
  }
  GroupLeader(const GroupLeader&) = delete;
  GroupLeader& operator=(const GroupLeader&) = delete;
  GroupLeader& operator=(GroupLeader&&) = delete;

  pid_t id() const { return id_; }

  // Whether the leader has exited, without collecting it: until it is reaped, the dead
  // leader keeps its process and group id from being reused, so the group can still be
  // killed safely. The error is an errno value.
  std::expected<std::optional<ExitStatus>, int> exit_status() const;

  // SIGKILL to every member of the group; 0 or an errno value.
  int kill_group() const;

  // Collects the leader if it has exited; true once collected. The error is an errno value.
  std::expected<bool, int> try_reap();
  bool reaped() const { return reaped_; }

 private:
  explicit GroupLeader(pid_t id) : id_(id) {}

  pid_t id_;
  // Set by whichever thread reaps; read by the owner after joining it.
  std::atomic<bool> reaped_ = false;
};

}  // namespace policy
