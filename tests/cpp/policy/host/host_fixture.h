// Real host programs for the host tests: small shell scripts in a temporary directory, and
// checks that a run left no descriptor, thread or child process behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "temp_tree.h"

namespace host_test {

namespace fs = std::filesystem;

inline std::set<std::string> open_descriptors() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline size_t thread_count() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Fields of /proc/<pid>/stat after the command name: state, parent, process group.
struct ProcessState {
  char state = 0;
  pid_t group = 0;
};

inline bool read_process_state(const fs::path& stat_file, ProcessState& out) {
  std::ifstream in(stat_file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  pid_t parent = 0;
  std::sscanf(text.c_str() + close + 2, "%c %d %d", &out.state, &parent, &out.group);
  return true;
}

// Processes of group `group` that still run (a zombie has finished running; whether
// someone reaps it is its parent's business).
inline std::vector<pid_t> live_members(pid_t group) {
  std::vector<pid_t> members;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessState state;
    if (!read_process_state(entry.path() / "stat", state)) continue;
    if (state.group == group && state.state != 'Z' && state.state != 'X') {
      members.push_back(std::stoi(name));
    }
  }
  return members;
}

inline bool is_running(pid_t pid) {
  ProcessState state;
  if (!read_process_state("/proc/" + std::to_string(pid) + "/stat", state)) return false;
  return state.state != 'Z' && state.state != 'X';
}

// A SIGKILL takes effect when its target is next scheduled, so death is awaited briefly.
template <class Condition>
bool eventually(Condition&& condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The test process's resources before a run, compared with those after it.
class LeakCheck {
 public:
  LeakCheck() : descriptors_(open_descriptors()), threads_(thread_count()) {}

  void expect_nothing_left() const {
    EXPECT_EQ(open_descriptors(), descriptors_);
    // A joined thread leaves the task list a moment after the join returns.
    EXPECT_TRUE(eventually([&] { return thread_count() == threads_; }))
        << thread_count() << " threads, expected " << threads_;
    int status = 0;
    errno = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child process was left behind";
    EXPECT_EQ(errno, ECHILD);
  }

 private:
  std::set<std::string> descriptors_;
  size_t threads_;
};

class HostDir : public TempTree {
 public:
  HostDir() : TempTree("policy-host") {}

  // An executable /bin/sh script that finds the directory in $DIR.
  std::string script(std::string_view name, std::string_view body) const {
    write(name, "#!/bin/sh\nDIR='" + dir() + "'; export DIR\n" + std::string(body) + "\n");
    fs::permissions(at(name), fs::perms::owner_all);
    return path(name);
  }
  // A pid a script wrote with `echo $$ > name`.
  pid_t pid(std::string_view name) const { return std::stoi(read(name)); }
  std::string path(std::string_view name) const { return at(name).string(); }
};

}  // namespace host_test
