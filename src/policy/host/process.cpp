/*
 * Starts a program with posix_spawnp as the leader of a new process group whose standard streams
 * are the given descriptors, then lets the owner look at it, kill its group and collect it.
 * SpawnSetup holds the spawn attributes and file actions for one start call and releases them when
 * start returns. exit_status looks without collecting, so the dead leader keeps its id and
 * kill_group still reaches the right group; try_reap is the step that finally collects it.
 */
#include "policy/host/process.h"

#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <cerrno>

// Passed to the child so that it gets the caller's environment.
extern char** environ;

namespace policy {
namespace {

// posix_spawn's attributes and file actions, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    // Each init result is recorded so that the destructor destroys only what was initialised, and
    // prepare can refuse to go on.
    attributes_ok_ = ::posix_spawnattr_init(&attributes_) == 0;
    actions_ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
  }
  ~SpawnSetup() {
    if (attributes_ok_) ::posix_spawnattr_destroy(&attributes_);
    if (actions_ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or an errno value.
  int prepare(ChildStreams streams) {
    // Either init failing is reported as ENOMEM.
    if (!attributes_ok_ || !actions_ok_) return ENOMEM;
    sigset_t defaults;
    sigset_t unblocked;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigemptyset(&unblocked);
    // SETPGROUP with group 0 makes the child's own pid its group id; SETSIGDEF resets the signals
    // in `defaults`; SETSIGMASK installs the empty mask.
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // The pipe ends are close-on-exec; dup2 gives the copies on 0, 1 and 2 without it.
    // Whatever else the interpreter holds without close-on-exec (descriptors it inherited
    // from its own parent, say) is closed too: a host gets its three streams and nothing
    // more.
    int result = 0;
    // The chain stops at the first call that returns nonzero, and that errno value is returned;
    // whatever was already applied is released by the destructor.
    if ((result = ::posix_spawnattr_setflags(&attributes_, flags)) ||
        (result = ::posix_spawnattr_setpgroup(&attributes_, 0)) ||
        (result = ::posix_spawnattr_setsigdefault(&attributes_, &defaults)) ||
        (result = ::posix_spawnattr_setsigmask(&attributes_, &unblocked)) ||
        (result = ::posix_spawn_file_actions_adddup2(&actions_, streams.input, 0)) ||
        (result = ::posix_spawn_file_actions_adddup2(&actions_, streams.output, 1)) ||
        (result = ::posix_spawn_file_actions_adddup2(&actions_, streams.error, 2)) ||
        (result = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3))) {
      return result;
    }
    return 0;
  }

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
  bool attributes_ok_ = false;
  bool actions_ok_ = false;
};

// For 9, sigabbrev_np gives "KILL", so the result is " (SIGKILL)"; a number it does not know gives
// an empty suffix.
std::string signal_name(int number) {
  const char* abbreviation = ::sigabbrev_np(number);
  return abbreviation ? std::string(" (SIG") + abbreviation + ")" : std::string();
}

}  // namespace

std::string ExitStatus::text() const {
  if (kind == Kind::Exited) return "exit status: " + std::to_string(number);
  return "signal: " + std::to_string(number) + signal_name(number) +
         (core_dumped ? " (core dumped)" : "");
}

std::expected<GroupLeader, int> GroupLeader::start(const std::string& program,
                                                   const std::vector<std::string>& arguments,
                                                   ChildStreams streams) {
  SpawnSetup setup;
  if (const int failed = setup.prepare(streams); failed != 0) return std::unexpected(failed);
  // The program text is also argv[0]; the extra two slots are for it and the terminating null,
  // which posix_spawnp needs.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t id = 0;
  // posix_spawnp returns its error rather than setting errno.
  const int failed = ::posix_spawnp(&id, program.c_str(), setup.actions(), setup.attributes(),
                                    argv.data(), environ);
  if (failed != 0) return std::unexpected(failed);
  return GroupLeader(id);
}

std::expected<std::optional<ExitStatus>, int> GroupLeader::exit_status() const {
  siginfo_t info{};
  // WNOWAIT leaves the child waitable and WNOHANG returns at once; a wait cut short by a signal
  // handler is retried.
  while (::waitid(P_PID, static_cast<id_t>(id_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) return std::unexpected(errno);
  }
  // When nothing has exited yet waitid still succeeds, and si_pid keeps the zero it was
  // initialised with.
  if (info.si_pid == 0) return std::nullopt;
  if (info.si_code == CLD_EXITED) return ExitStatus{ExitStatus::Kind::Exited, info.si_status};
  // Only WEXITED is asked for, so any other code is a death by signal, and si_status then holds
  // the signal number.
  return ExitStatus{ExitStatus::Kind::Signalled, info.si_status, info.si_code == CLD_DUMPED};
}

// A negative pid addresses the whole group whose id is the leader's pid, as set up by SETPGROUP
// with group 0.
int GroupLeader::kill_group() const { return ::kill(-id_, SIGKILL) == 0 ? 0 : errno; }

std::expected<bool, int> GroupLeader::try_reap() {
  // Once reaped, the pid may belong to another process, so waitpid is not called again.
  if (reaped_) return true;
  int status = 0;
  for (;;) {
    const pid_t reaped = ::waitpid(id_, &status, WNOHANG);
    if (reaped == id_) {
      reaped_ = true;
      return true;
    }
    // Zero under WNOHANG means the leader is still running.
    if (reaped == 0) return false;
    // Any other result is -1; EINTR is retried and other errors are returned.
    if (errno != EINTR) return std::unexpected(errno);
  }
}

}  // namespace policy
