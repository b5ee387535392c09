/*
 * Tests run_custom_host. It writes a request to an external host process as one canonical JSON
 * line, reads a JSON response from the host's standard output, and hands the payload text to a
 * parser the caller supplies. AnsweringHost builds a shell-script host in a temporary directory
 * that saves the request line it received, prints a prepared answer, and can run extra script
 * afterwards. The tests cover the accepted path and responses refused for protocol, version or
 * shape. They also cover malformed JSON, failed exits reported through standard error or the exit
 * status, and requests refused before the script runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host_fixture.h"
#include "policy/host/custom_host.h"

namespace {

using host_test::HostDir;
using host_test::LeakCheck;
using policy::CustomHostRequest;
using policy::CustomHostSettings;
using policy::LifecycleError;

// The payload as text; "reject" plays a payload of the wrong shape.
std::expected<std::string, std::string> payload_text(std::string_view text) {
  // Any payload containing "reject" fails, so a parser refusal can be seen reported as an invalid
  // response.
  if (text.find("reject") != std::string_view::npos) return std::unexpected("not my shape");
  return std::string(text);
}

// Holds the directory that the script, the answer and the saved request live in.
struct AnsweringHost {
  HostDir dir;

  // A host that keeps its request line and prints `answer`; `script` runs after that.
  CustomHostSettings answering(std::string_view answer, std::string_view script = "") const {
    // The answer goes into a file so the script can print it after it has consumed the request
    // from standard input.
    dir.write("answer", answer);
    // Settings: the script, an empty second field, a ten-second timeout and two output limits of 1
    // << 20 bytes each.
    return {dir.script("host.sh", "cat > \"$DIR/request\"; cat \"$DIR/answer\"\n" +
                                      std::string(script)),
            {}, policy::ExecutionTimeout::from_millis(10'000), 1 << 20, 1 << 20};
  }
  auto run(const CustomHostSettings& settings, const CustomHostRequest& request) const {
    // Parses the payload as plain text through payload_text.
    return policy::run_custom_host<std::string>(settings, request, payload_text);
  }
};

CustomHostRequest request(json::Object payload = {}) {
  // Protocol 1 and runtime version "v1", matching what the answering scripts reply with.
  return {1, "v1", json::Value(std::move(payload))};
}

TEST(CustomHost, WritesTheRequestAsOneCanonicalLineAndAcceptsAPayload) {
  AnsweringHost host;
  LeakCheck leaks;
  // Keys are given out of order, so the saved request shows them sorted at every depth.
  json::Object payload{{"zeta", json::Value(json::Array{1, "two"})},
                       {"alpha", json::Value(json::Object{{"y", true}, {"x", nullptr}})}};
  // The answer has spacing and keys in non-canonical order, and the extra script writes a padded
  // line and a blank line to standard error.
  auto answer = host.run(
      host.answering(
          R"( {"messages": ["m1"], "protocol": 1, "payload": [ {"a": 1} ], )"
          R"("runtime_version": "v1"} )",
          "printf '  note \\n\\n' >&2"),
      request(std::move(payload)));
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(host.dir.read("request"),
            R"({"payload":{"alpha":{"x":null,"y":true},"zeta":[1,"two"]},"protocol":1,)"
            R"("runtime_version":"v1"})"
            "\n");
  EXPECT_EQ(answer->runtime_version, "v1");
  // Standard-error lines are trimmed, blank ones are dropped, and the rest follow the response's
  // own messages.
  EXPECT_EQ(answer->messages, (std::vector<std::string>{"m1", "note"}));
  // The parser receives the payload's raw text from the response, spacing kept.
  EXPECT_EQ(answer->payload, R"([ {"a": 1} ])");
  leaks.expect_nothing_left();
}

TEST(CustomHost, ResponsesThatAreRefused) {
  struct Case {
    std::string answer;
    std::string text;
  };
  const std::string tail = R"("messages":[]})";
  // Protocol and version must match the request, and runtime_version must be non-blank. Exactly
  // one of error and payload must be present and non-blank, with null counting as absent. A lone
  // error becomes HostFailed, and a parser refusal becomes an invalid response.
  const std::vector<Case> cases = {
      {R"({"protocol":2,"runtime_version":"v1","payload":[],)" + tail,
       "incompatible custom-host protocol 2; expected 1"},
      {R"({"protocol":1,"runtime_version":"v2","payload":[],)" + tail,
       "custom-host runtime version v2 does not match v1"},
      {R"({"protocol":1,"runtime_version":" \t","payload":[],)" + tail,
       "invalid custom-host response: runtime_version must be non-empty"},
      {R"({"protocol":1,"runtime_version":"v1","error":"it broke","payload":[],)" + tail,
       "invalid custom-host response: response must contain exactly one non-empty error or "
       "payload"},
      {R"({"protocol":1,"runtime_version":"v1",)" + tail,
       "invalid custom-host response: response must contain exactly one non-empty error or "
       "payload"},
      {R"({"protocol":1,"runtime_version":"v1","error":null,"payload":null,)" + tail,
       "invalid custom-host response: response must contain exactly one non-empty error or "
       "payload"},
      {R"({"protocol":1,"runtime_version":"v1","error":"  ",)" + tail,
       "invalid custom-host response: response must contain exactly one non-empty error or "
       "payload"},
      {R"({"protocol":1,"runtime_version":"v1","error":"it broke","payload":null,)" + tail,
       "custom host failed: it broke"},
      {R"({"protocol":1,"runtime_version":"v1","payload":"reject",)" + tail,
       "invalid custom-host response: not my shape"},
  };
  AnsweringHost host;
  for (const Case& c : cases) {
    LeakCheck leaks;
    auto answer = host.run(host.answering(c.answer), request());
    ASSERT_FALSE(answer) << c.answer;
    EXPECT_EQ(answer.error().display(), c.text) << c.answer;
    leaks.expect_nothing_left();
  }
}

TEST(CustomHost, MalformedResponsesAreInvalidWithTheReadersReason) {
  // Empty output, non-JSON, trailing text, an extra or repeated key, a missing messages field, a
  // negative protocol, a non-string message and a top-level array all fail as InvalidHostResponse.
  const std::vector<std::string> answers = {
      "",
      "not json",
      R"({"protocol":1,"runtime_version":"v1","payload":[],"messages":[]} trailing)",
      R"({"protocol":1,"runtime_version":"v1","payload":[],"messages":[],"extra":1})",
      R"({"protocol":1,"runtime_version":"v1","payload":[],"payload":[],"messages":[]})",
      R"({"protocol":1,"runtime_version":"v1","payload":[]})",
      R"({"protocol":-1,"runtime_version":"v1","payload":[],"messages":[]})",
      R"({"protocol":1,"runtime_version":"v1","payload":[],"messages":[1]})",
      R"([{"protocol":1,"runtime_version":"v1","payload":[],"messages":[]}])",
  };
  AnsweringHost host;
  for (const std::string& text : answers) {
    auto answer = host.run(host.answering(text), request());
    ASSERT_FALSE(answer) << text;
    EXPECT_TRUE(answer.error().get_if<LifecycleError::InvalidHostResponse>())
        << text << ": " << answer.error().display();
  }
}

TEST(CustomHost, AFailedExitReportsStandardErrorOrTheExitStatus) {
  struct Case {
    std::string script;
    std::string text;
  };
  // Non-blank standard error, trimmed, becomes the message; otherwise the exit status or the
  // killing signal is described. The invalid byte in standard error appears replaced, and the
  // message is not refused.
  const std::vector<Case> cases = {
      {"printf '\\n  boom\\n\\t' >&2; exit 3", "custom host failed: boom"},
      {"exit 3", "custom host failed: process exited with exit status: 3"},
      {"printf ' \\n' >&2; kill -9 $$",
       "custom host failed: process exited with signal: 9 (SIGKILL)"},
      {"printf 'bad \\377 byte' >&2; exit 1", "custom host failed: bad \xEF\xBF\xBD byte"},
  };
  AnsweringHost host;
  for (const Case& c : cases) {
    // A valid answer on standard output does not matter once the exit status says failure.
    auto answer = host.run(
        host.answering(R"({"protocol":1,"runtime_version":"v1","payload":[],"messages":[]})",
                       c.script),
        request());
    ASSERT_FALSE(answer) << c.script;
    EXPECT_EQ(answer.error().display(), c.text);
  }
}

TEST(CustomHost, RequestsThatAreRefusedBeforeAnythingStarts) {
  AnsweringHost host;
  // The script would leave a "started" file if it ever ran; the final check shows that no case
  // launched it.
  CustomHostSettings settings = host.answering("{}", "echo started > \"$DIR/started\"");
  struct Case {
    CustomHostRequest request;
    uint64_t stdout_limit;
    uint64_t stderr_limit;
    std::string text;
  };
  // The protocol and a blank or empty runtime version are checked on the request, and a zero
  // output limit on either stream is refused.
  const std::vector<Case> cases = {
      {{2, "v1", json::Object{}}, 1, 1, "incompatible custom-host protocol 2; expected 1"},
      {{1, " \n", json::Object{}}, 1, 1, "custom host runtime version must be non-empty"},
      {{1, "", json::Object{}}, 1, 1, "custom host runtime version must be non-empty"},
      {{1, "v1", json::Object{}}, 0, 1, "custom host output limits must be greater than zero"},
      {{1, "v1", json::Object{}}, 1, 0, "custom host output limits must be greater than zero"},
  };
  for (const Case& c : cases) {
    // The shared settings are changed in place, so every case sets both limits.
    settings.stdout_limit = c.stdout_limit;
    settings.stderr_limit = c.stderr_limit;
    auto answer = host.run(settings, c.request);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().display(), c.text);
  }
  EXPECT_FALSE(std::filesystem::exists(host.dir.path("started")));
}

}  // namespace
