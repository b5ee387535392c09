/*
 * Runs a custom host program for one request and checks what it answers. check_request rejects a
 * bad request before any process starts, and request_line serializes it to canonical JSON for
 * exchange to send. A non-success exit is reported from stderr and stdout is not parsed. Otherwise
 * read_raw_response parses stdout and check_response validates the envelope. The checked result
 * carries the payload, plus the trimmed stderr text added after the host's own messages.
 */
#include "policy/host/custom_host.h"

#include "base/pass_error.h"
#include "json/fields.h"
#include "policy/canonical/canonical.h"
#include "policy/text/blank_text.h"
#include "policy/text/lossy_utf8.h"
#include "policy/text/white_space.h"

namespace policy {
namespace {

using E = LifecycleError;

// Keeps the text of a value that is not null; null reads as absent.
std::expected<void, json::Error> read_raw_value(json::Reader& reader,
                                                std::optional<std::string>& out) {
  // Peeking first lets a null be consumed as absence, while any other value is left whole for
  // skip_value.
  ASSIGN_OR_RETURN(auto kind, reader.peek());
  if (kind == json::Kind::Null) {
    out.reset();
    return reader.read_null();
  }
  // The payload is kept as the raw JSON text between the two offsets, not rebuilt into a value.
  const size_t start = reader.offset();
  RETURN_IF_ERROR(reader.skip_value());
  out = std::string(reader.text().substr(start, reader.offset() - start));
  return {};
}

// Checks run in this order, so a protocol mismatch is reported even when the version is blank or a
// limit is zero.
std::expected<void, LifecycleError> check_request(const CustomHostSettings& settings,
                                                  const CustomHostRequest& request) {
  if (request.protocol != kCustomHostProtocol) {
    return std::unexpected(E::IncompatibleProtocol{request.protocol, kCustomHostProtocol});
  }
  if (is_blank(request.runtime_version)) {
    return std::unexpected(E::Message{"custom host runtime version must be non-empty"});
  }
  // A zero limit on either stream is refused here, before any process is launched.
  if (settings.stdout_limit == 0 || settings.stderr_limit == 0) {
    return std::unexpected(E::Message{"custom host output limits must be greater than zero"});
  }
  return {};
}

std::string request_line(const CustomHostRequest& request) {
  json::Object fields;
  fields.emplace("protocol", json::Value(uint64_t{request.protocol}));
  fields.emplace("runtime_version", json::Value(request.runtime_version));
  fields.emplace("payload", request.payload);
  return canonical_json(json::Value(std::move(fields)));
}

// The envelope of a response to `request`; on success the payload text is there.
std::expected<void, LifecycleError> check_response(const RawCustomHostResponse& response,
                                                   const CustomHostRequest& request) {
  // check_request already made the request's protocol kCustomHostProtocol, so this also pins the
  // response to that protocol.
  if (response.protocol != request.protocol) {
    return std::unexpected(E::IncompatibleProtocol{response.protocol, request.protocol});
  }
  if (is_blank(response.runtime_version)) {
    return std::unexpected(E::InvalidHostResponse{"runtime_version must be non-empty"});
  }
  // An exact byte comparison, done only after the blank check.
  if (response.runtime_version != request.runtime_version) {
    return std::unexpected(
        E::RuntimeVersionMismatch{response.runtime_version, request.runtime_version});
  }
  // A payload with no error succeeds, and a non-blank error with no payload is HostFailed.
  // Anything else is InvalidHostResponse: both present, neither present, or a blank error. Because
  // read_raw_value reads a null payload as absent, `"payload": null` alone is invalid.
  if (!response.error && response.payload) return {};
  if (response.error && !response.payload && !is_blank(*response.error)) {
    return std::unexpected(E::HostFailed{*response.error});
  }
  return std::unexpected(
      E::InvalidHostResponse{"response must contain exactly one non-empty error or payload"});
}

}  // namespace

std::expected<RawCustomHostResponse, json::Error> read_raw_response(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader)
                                       -> std::expected<RawCustomHostResponse, json::Error> {
    // Each slot number matches a case of the switch below. The third entry is true for protocol,
    // runtime_version and messages, and false for error and payload, the two that check_response
    // treats as alternatives.
    static constexpr json::Field kFields[] = {{"protocol", 0, true},
                                              {"runtime_version", 1, true},
                                              {"error", 2, false},
                                              {"payload", 3, false},
                                              {"messages", 4, true}};
    RawCustomHostResponse response;
    RETURN_IF_ERROR(json::read_record(reader, kFields, [&](unsigned slot) {
      switch (slot) {
        case 0: return json::read_into(reader, response.protocol);
        case 1: return json::read_into(reader, response.runtime_version);
        case 2: return json::read_into(reader, response.error);
        case 3: return read_raw_value(reader, response.payload);
        // Slot 4, messages.
        default: return json::read_into(reader, response.messages);
      }
    }));
    return response;
  });
}

std::expected<CheckedHostResponse, LifecycleError> run_checked_custom_host(
    const CustomHostSettings& settings, const CustomHostRequest& request) {
  // Launches nothing unless the request passes.
  RETURN_IF_ERROR(check_request(settings, request));
  ASSIGN_OR_RETURN(const ExchangeOutput output,
                   exchange({settings.program, settings.arguments, request_line(request),
                             settings.timeout, settings.stdout_limit, settings.stderr_limit}));
  // Stderr is decoded lossily and trimmed once. It serves as the failure text on a bad exit and as
  // an extra message on success.
  const std::string stderr_text = lossy_utf8(output.stderr_bytes);
  const std::string_view trimmed = trim_white_space(stderr_text);
  // With blank stderr the message falls back to the exit status text.
  if (!output.status.success()) {
    return std::unexpected(E::HostFailed{
        trimmed.empty() ? "process exited with " + output.status.text() : std::string(trimmed)});
  }
  // A parse failure keeps the JSON error's text inside InvalidHostResponse.
  ASSIGN_OR_RETURN(RawCustomHostResponse response, read_raw_response(output.stdout_bytes),
                   [](const json::Error& error) { return E::InvalidHostResponse{error.text()}; });
  RETURN_IF_ERROR(check_response(response, request));
  // check_response succeeded only with a payload present, so *response.payload holds a value here.
  CheckedHostResponse checked{std::move(response.runtime_version),
                              std::move(response.messages), std::move(*response.payload)};
  // Non-blank stderr of a successful run becomes one last message, after those the host returned.
  if (!trimmed.empty()) checked.messages.emplace_back(trimmed);
  return checked;
}

}  // namespace policy
