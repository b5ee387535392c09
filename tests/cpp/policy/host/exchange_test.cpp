#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "policy/host/exchange.h"

namespace {

using host_test::HostDir;
using host_test::LeakCheck;
using policy::ExchangeInput;
using policy::ExecutionTimeout;
using policy::ExitStatus;
using policy::HostOutputStream;
using policy::LifecycleError;

constexpr uint64_t kLimit = 1 << 20;

// Hosts that exit successfully read their input first, as a host must: otherwise the
// input write may fail on a closed pipe, which fails the run.
ExchangeInput host(std::string program, std::vector<std::string> arguments = {},
                   uint64_t timeout_millis = 10'000) {
  return {std::move(program), std::move(arguments), "",
          ExecutionTimeout::from_millis(timeout_millis), kLimit, kLimit};
}

TEST(Exchange, FeedsInputWithALineFeedAndCapturesBothStreams) {
  HostDir dir;
  LeakCheck leaks;
  // cat only ends at end of file, so this also shows that standard input gets closed.
  ExchangeInput input = host(dir.script("echo.sh", "cat; echo warning >&2"));
  input.input = std::string(300'000, 'x');  // more than a pipe holds
  auto output = policy::exchange(input);
  ASSERT_TRUE(output) << output.error().display();
  EXPECT_EQ(output->stdout_bytes, input.input + "\n");
  EXPECT_EQ(output->stderr_bytes, "warning\n");
  EXPECT_TRUE(output->status.success());
  leaks.expect_nothing_left();
}

TEST(Exchange, PassesEachArgumentAsIsWithoutAShell) {
  HostDir dir;
  const std::vector<std::string> arguments = {"", "two words", "$(touch pwned)", "'\"", "*", ";"};
  auto output = policy::exchange(
      host(dir.script("args.sh", "cat >/dev/null; cd \"$DIR\"; "
                                 "for a in \"$@\"; do printf '<%s>' \"$a\"; done"),
           arguments));
  ASSERT_TRUE(output) << output.error().display();
  EXPECT_EQ(output->stdout_bytes, "<><two words><$(touch pwned)><'\"><*><;>");
  EXPECT_FALSE(std::filesystem::exists(dir.path("pwned")));
}

TEST(Exchange, FindsAProgramOnThePath) {
  ExchangeInput input = host("cat");
  input.input = "ping";
  auto output = policy::exchange(input);
  ASSERT_TRUE(output) << output.error().display();
  EXPECT_EQ(output->stdout_bytes, "ping\n");
}

TEST(Exchange, ReportsHowTheHostEnded) {
  struct Case {
    std::string body;
    ExitStatus status;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"cat >/dev/null; exit 0", {ExitStatus::Kind::Exited, 0}, "exit status: 0"},
      {"exit 3", {ExitStatus::Kind::Exited, 3}, "exit status: 3"},
      {"kill -9 $$", {ExitStatus::Kind::Signalled, 9}, "signal: 9 (SIGKILL)"},
      {"kill -TERM $$", {ExitStatus::Kind::Signalled, 15}, "signal: 15 (SIGTERM)"},
  };
  HostDir dir;
  for (const Case& c : cases) {
    LeakCheck leaks;
    auto output = policy::exchange(host(dir.script("end.sh", c.body)));
    ASSERT_TRUE(output) << c.body << ": " << output.error().display();
    EXPECT_EQ(output->status, c.status) << c.body;
    EXPECT_EQ(output->status.text(), c.text);
    leaks.expect_nothing_left();
  }
}

TEST(Exchange, CaptureLimitsAcceptExactlyTheLimitAndKillTheHostOneByteLater) {
  struct Case {
    const char* redirect;
    HostOutputStream stream;
  };
  HostDir dir;
  for (const Case& c :
       {Case{"", HostOutputStream::Stdout}, Case{">&2", HostOutputStream::Stderr}}) {
    for (const uint64_t bytes : {uint64_t{1000}, uint64_t{1001}}) {
      LeakCheck leaks;
      // Past the limit the host would sleep far beyond the timeout: only an immediate kill
      // ends this run with the capture error.
      ExchangeInput input = host(
          dir.script("out.sh", "echo $$ > \"$DIR/pid\"; cat >/dev/null; head -c " +
                                   std::to_string(bytes) + " /dev/zero " + c.redirect + "; [ " +
                                   std::to_string(bytes) + " -le 1000 ] || sleep 60"),
          {}, 30'000);
      (c.stream == HostOutputStream::Stdout ? input.stdout_limit : input.stderr_limit) = 1000;
      auto output = policy::exchange(input);
      if (bytes == 1000) {
        ASSERT_TRUE(output) << output.error().display();
        const std::string& captured =
            c.stream == HostOutputStream::Stdout ? output->stdout_bytes : output->stderr_bytes;
        EXPECT_EQ(captured, std::string(1000, '\0'));
      } else {
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), (LifecycleError::CaptureLimitExceeded{c.stream, 1000}));
      }
      EXPECT_TRUE(host_test::eventually(
          [&] { return host_test::live_members(dir.pid("pid")).empty(); }));
      leaks.expect_nothing_left();
    }
  }
}

TEST(Exchange, TimeoutKillsTheWholeGroup) {
  HostDir dir;
  for (const uint64_t millis : {uint64_t{0}, uint64_t{150}}) {
    LeakCheck leaks;
    // Never reads its input; the shell's `sleep` is a second member of the group.
    auto output = policy::exchange(
        host(dir.script("slow.sh", "echo $$ > \"$DIR/pid\"; sleep 30"), {}, millis));
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), LifecycleError::HostTimeout{millis});
    if (millis > 0) {
      EXPECT_TRUE(host_test::eventually(
          [&] { return host_test::live_members(dir.pid("pid")).empty(); }));
    }
    leaks.expect_nothing_left();
  }
}

TEST(Exchange, TimeoutTooLargeForTheClockIsRefusedBeforeStarting) {
  ExchangeInput input = host("/nonexistent");
  input.timeout = {std::numeric_limits<uint64_t>::max(), 999'999'999};
  EXPECT_EQ(policy::exchange(input).error(),
            LifecycleError::Message{"custom host timeout is too large"});
  EXPECT_EQ(input.timeout.millis(), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ExecutionTimeout::from_millis(12'345).millis(), 12'345u);
}

TEST(Exchange, LaunchFailures) {
  HostDir dir;
  dir.write("plain.txt", "not a program");
  struct Case {
    ExchangeInput input;
    std::string text;
  };
  const std::vector<Case> cases = {
      {host(dir.path("missing")), "could not launch custom host: No such file or directory"},
      {host("no-such-program-on-the-path"),
       "could not launch custom host: No such file or directory"},
      {host(dir.path("plain.txt")), "could not launch custom host: Permission denied"},
      {host(std::string("/bin/sh\0-c", 10)),
       "could not launch custom host: program contains a NUL byte"},
      {host("/bin/echo", {"fine", std::string("a\0b", 3)}),
       "could not launch custom host: argument 2 contains a NUL byte"},
  };
  for (const Case& c : cases) {
    LeakCheck leaks;
    auto output = policy::exchange(c.input);
    ASSERT_FALSE(output) << c.text;
    EXPECT_EQ(output.error().display(), c.text);
    leaks.expect_nothing_left();
  }
}

TEST(Exchange, BackgroundChildrenDieWithTheGroup) {
  HostDir dir;
  LeakCheck leaks;
  // The child keeps the output pipes open: the answer completes only once it is killed.
  auto output = policy::exchange(
      host(dir.script("fork.sh",
                      "cat >/dev/null; sleep 30 & echo $! > \"$DIR/child\"; echo answer")));
  ASSERT_TRUE(output) << output.error().display();
  EXPECT_EQ(output->stdout_bytes, "answer\n");
  EXPECT_TRUE(host_test::eventually([&] { return !host_test::is_running(dir.pid("child")); }));
  leaks.expect_nothing_left();
}

// The test binary keeps SIGPIPE at its default action, which would end it here.
TEST(Exchange, AHostThatClosesItsInputDoesNotRaiseSigpipeHere) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
  ASSERT_EQ(before.sa_handler, SIG_DFL);
  HostDir dir;
  struct Case {
    std::string exit;
    std::string text;  // empty: the run succeeds with this exit status
  };
  for (const Case& c : {Case{"exit 0", "could not launch custom host: Broken pipe"},
                        Case{"exit 3", ""}}) {
    LeakCheck leaks;
    ExchangeInput input =
        host(dir.script("deaf.sh", "exec 0<&-; sleep 0.1; echo done; " + c.exit));
    input.input = std::string(1 << 20, 'x');
    auto output = policy::exchange(input);
    if (c.text.empty()) {
      ASSERT_TRUE(output) << output.error().display();
      EXPECT_EQ(output->status.text(), "exit status: 3");
    } else {
      ASSERT_FALSE(output);
      EXPECT_EQ(output.error().display(), c.text);
    }
    leaks.expect_nothing_left();
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// Neither another host's pipes nor descriptors this process holds without close-on-exec
// reach a host.
TEST(Exchange, AHostInheritsNoOtherHostsPipes) {
  HostDir dir;
  LeakCheck leaks;
  int inherited[2];
  ASSERT_EQ(::pipe(inherited), 0);
  // While one host runs with all its pipes open, another lists the descriptors it holds.
  std::thread busy([&] {
    auto output = policy::exchange(host(dir.script("busy.sh", "sleep 0.5; cat"), {}, 10'000));
    EXPECT_TRUE(output) << output.error().display();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto output = policy::exchange(
      host(dir.script("list.sh", "cat >/dev/null; ls -l /proc/$$/fd/")));
  busy.join();
  ASSERT_TRUE(output) << output.error().display();
  // Lines end in "<descriptor> -> <target>". Standard input, output and error are the
  // host's own pipes; any pipe above them would have come from elsewhere.
  std::istringstream listing(output->stdout_bytes);
  std::vector<int> pipes_above_standard_streams;
  size_t entries = 0;
  for (std::string line; std::getline(listing, line);) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    ++entries;
    const size_t number = line.rfind(' ', arrow - 1) + 1;
    const int descriptor = std::stoi(line.substr(number, arrow - number));
    if (descriptor > 2 && line.compare(arrow + 4, 5, "pipe:") == 0) {
      pipes_above_standard_streams.push_back(descriptor);
    }
  }
  EXPECT_GE(entries, 3u) << output->stdout_bytes;
  EXPECT_TRUE(pipes_above_standard_streams.empty()) << output->stdout_bytes;
  ::close(inherited[0]);
  ::close(inherited[1]);
  leaks.expect_nothing_left();
}

TEST(Exchange, AnEscapedProcessHoldingTheOutputFailsTheCleanupAndLeavesNothingOfOurs) {
  HostDir dir;
  LeakCheck leaks;
  // setsid puts the sleeper in a session of its own, out of the group's reach, while it
  // keeps the output pipes open.
  auto output = policy::exchange(host(dir.script(
      "escape.sh", "setsid sh -c 'echo $$ > \"$DIR/escaped\"; exec sleep 30' & sleep 0.2")));
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error().display(),
            "custom host failed: custom host process group did not terminate within 2000ms");
  leaks.expect_nothing_left();
  ::kill(dir.pid("escaped"), SIGKILL);
}

}  // namespace
