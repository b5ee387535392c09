/*
 * Renders each kind of LifecycleError as a line of user-facing text. display visits the error's
 * variant and calls the text_of overload for whichever alternative it holds. Because of that,
 * every alternative needs an overload here or display will not compile. Most texts are a fixed
 * prefix followed by the error's own fields; numbers are formatted with std::to_string.
 */
#include "policy/errors/lifecycle_error.h"

#include <type_traits>

namespace policy {
namespace {

using E = LifecycleError;

// Puts the separator only between items, so an empty list gives "" and one item gives just that
// item.
std::string join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

std::string text_of(const E::UnsupportedBatchSchema& e) {
  return "unsupported analysis batch schema " + std::to_string(e.found) + "; expected " +
         std::to_string(e.expected);
}
// From check_missing_capabilities the list is already sorted and de-duplicated, e.g.
// "…capabilities: a, z".
std::string text_of(const E::MissingCapabilities& e) {
  return "analysis runtime is missing required capabilities: " + join(e.capabilities, ", ");
}
std::string text_of(const E::InvalidRepositoryPath& e) {
  return "path must be repository-relative POSIX text: " + e.path;
}
std::string text_of(const E::InvalidPathPattern& e) {
  return "invalid repository path pattern: " + e.pattern;
}
std::string text_of(const E::ExpectedExactRuleCode& e) {
  return "expected one exact rule code: " + e.text;
}
std::string text_of(const E::Message& e) { return e.text; }
// The symbol is optional and is appended after the path with "::". Rule R1 on path a.cc with
// symbol f reads "R1 a.cc::f".
std::string text_of(const E::StaleSuppression& e) {
  const ExactSuppression& s = e.suppression;
  const std::string symbol = s.symbol ? "::" + *s.symbol : "";
  return "rule suppression no longer matches a finding: " + s.rule + " " + s.path + symbol +
         ". Remove it or update its scope. Reason: " + s.reason;
}
std::string text_of(const E::Serialization& e) { return "serialization failed: " + e.text; }
std::string text_of(const E::Cache& e) { return "cache operation failed: " + e.text; }
std::string text_of(const E::HostLaunch& e) { return "could not launch custom host: " + e.text; }
std::string text_of(const E::HostFailed& e) { return "custom host failed: " + e.text; }
std::string text_of(const E::HostTimeout& e) {
  return "custom host exceeded its " + std::to_string(e.milliseconds) + "ms execution timeout";
}
std::string text_of(const E::CaptureLimitExceeded& e) {
  return "custom host " + std::string(to_string(e.stream)) + " exceeded its " +
         std::to_string(e.limit_bytes) + "-byte capture limit";
}
std::string text_of(const E::IncompatibleProtocol& e) {
  return "incompatible custom-host protocol " + std::to_string(e.found) + "; expected " +
         std::to_string(e.expected);
}
std::string text_of(const E::RuntimeVersionMismatch& e) {
  return "custom-host runtime version " + e.found + " does not match " + e.expected;
}
std::string text_of(const E::InvalidHostResponse& e) {
  return "invalid custom-host response: " + e.text;
}

}  // namespace

// Any value other than Stdout reads as "stderr".
std::string_view to_string(HostOutputStream stream) {
  return stream == HostOutputStream::Stdout ? "stdout" : "stderr";
}

std::string LifecycleError::display() const {
  return std::visit([](const auto& variant) { return text_of(variant); }, kind_);
}

}  // namespace policy
