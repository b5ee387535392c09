// The custom host protocol: one canonical JSON request line on the host's standard input,
// one JSON response on its standard output. The library checks the response's envelope;
// the caller says how its payload reads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/pass_error.h"
#include "json/error.h"
#include "json/value.h"
#include "policy/errors/lifecycle_error.h"
#include "policy/host/exchange.h"

namespace policy {

inline constexpr uint32_t kCustomHostProtocol = 1;

struct CustomHostRequest {
  uint32_t protocol = kCustomHostProtocol;
  std::string runtime_version;
  json::Value payload;
};

// A host's response as read, before any of its values is judged.
struct RawCustomHostResponse {
  uint32_t protocol = 0;
  std::string runtime_version;
  // Absent or null: nullopt.
  std::optional<std::string> error;
  // The payload's JSON text as the host wrote it, so that the caller's reader sees it
  // whole (repeated keys included); absent or null: nullopt.
  std::optional<std::string> payload;
  std::vector<std::string> messages;
};

// Strict: the five keys only, each once; `protocol`, `runtime_version` and `messages`
// required; whitespace around the object and nothing else.
std::expected<RawCustomHostResponse, json::Error> read_raw_response(std::string_view text);

struct CustomHostSettings {
  std::string program;
  std::vector<std::string> arguments;
  ExecutionTimeout timeout;
  uint64_t stdout_limit = 0;
  uint64_t stderr_limit = 0;
};

// An accepted response whose payload has not been read as the caller's type yet.
struct CheckedHostResponse {
  std::string runtime_version;
  // The host's messages, then its trimmed standard error when that says anything.
  std::vector<std::string> messages;
  std::string payload;
};

template <class Payload>
struct CustomHostAnswer {
  std::string runtime_version;
  std::vector<std::string> messages;
  std::optional<Payload> payload;
};

// Runs the host and checks everything but the payload's own shape.
std::expected<CheckedHostResponse, LifecycleError> run_checked_custom_host(
    const CustomHostSettings& settings, const CustomHostRequest& request);

// `read_payload(text)` turns the payload's JSON text into a Payload or an error text; an
// error is InvalidHostResponse with it.
template <class Payload, class ReadPayload>
std::expected<CustomHostAnswer<Payload>, LifecycleError> run_custom_host(
    const CustomHostSettings& settings, const CustomHostRequest& request,
    ReadPayload&& read_payload) {
  ASSIGN_OR_RETURN(auto checked, run_checked_custom_host(settings, request));
  ASSIGN_OR_RETURN(Payload payload, read_payload(std::string_view(checked.payload)),
                   [](std::string error) {
                     return LifecycleError::InvalidHostResponse{std::move(error)};
                   });
  return CustomHostAnswer<Payload>{std::move(checked.runtime_version),
                                   std::move(checked.messages), std::move(payload)};
}

}  // namespace policy
