// The one error type of the lifecycle half of the library. Each variant displays as a fixed
// text with its fields filled in; callers add their own prefix where they need one.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "policy/suppressions/exact_suppression.h"

namespace policy {

// Names which host output stream a capture limit applies to; CaptureLimitExceeded carries it.
enum class HostOutputStream { Stdout, Stderr };

// "stdout" or "stderr".
std::string_view to_string(HostOutputStream stream);

// Holds exactly one of sixteen variant structs in kind_. Callers branch on it through kind() with
// std::visit, or test one case with get_if.
class LifecycleError {
 public:
  // `found` is the schema number that was read, and `expected` is the one this code accepts.
  struct UnsupportedBatchSchema {
    uint32_t found = 0;
    uint32_t expected = 0;
    friend bool operator==(const UnsupportedBatchSchema&, const UnsupportedBatchSchema&) = default;
  };
  // Equality compares the vector element by element, so the same capabilities in another order
  // make a different error.
  struct MissingCapabilities {
    std::vector<std::string> capabilities;
    friend bool operator==(const MissingCapabilities&, const MissingCapabilities&) = default;
  };
  struct InvalidRepositoryPath {
    std::string path;
    friend bool operator==(const InvalidRepositoryPath&, const InvalidRepositoryPath&) = default;
  };
  struct InvalidPathPattern {
    std::string pattern;
    friend bool operator==(const InvalidPathPattern&, const InvalidPathPattern&) = default;
  };
  struct ExpectedExactRuleCode {
    std::string text;
    friend bool operator==(const ExpectedExactRuleCode&, const ExpectedExactRuleCode&) = default;
  };
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  // Its defaulted equality compares the suppression with ExactSuppression's own operator==, which
  // the default requires to exist.
  struct StaleSuppression {
    ExactSuppression suppression;
    friend bool operator==(const StaleSuppression&, const StaleSuppression&) = default;
  };
  struct Serialization {
    std::string text;
    friend bool operator==(const Serialization&, const Serialization&) = default;
  };
  struct Cache {
    std::string text;
    friend bool operator==(const Cache&, const Cache&) = default;
  };
  struct HostLaunch {
    std::string text;
    friend bool operator==(const HostLaunch&, const HostLaunch&) = default;
  };
  struct HostFailed {
    std::string text;
    friend bool operator==(const HostFailed&, const HostFailed&) = default;
  };
  struct HostTimeout {
    uint64_t milliseconds = 0;
    friend bool operator==(const HostTimeout&, const HostTimeout&) = default;
  };
  struct CaptureLimitExceeded {
    HostOutputStream stream = HostOutputStream::Stdout;
    uint64_t limit_bytes = 0;
    friend bool operator==(const CaptureLimitExceeded&, const CaptureLimitExceeded&) = default;
  };
  // Built as {found, expected}. For a request, these are its protocol and kCustomHostProtocol. For
  // a response, they are the response's protocol and the request's.
  struct IncompatibleProtocol {
    uint32_t found = 0;
    uint32_t expected = 0;
    friend bool operator==(const IncompatibleProtocol&, const IncompatibleProtocol&) = default;
  };
  // Holds the response's runtime version first and the request's second, as filled in by
  // check_response.
  struct RuntimeVersionMismatch {
    std::string found;
    std::string expected;
    friend bool operator==(const RuntimeVersionMismatch&, const RuntimeVersionMismatch&) = default;
  };
  struct InvalidHostResponse {
    std::string text;
    friend bool operator==(const InvalidHostResponse&, const InvalidHostResponse&) = default;
  };

  // In declaration order; the index of a variant is its number.
  using Kind = std::variant<UnsupportedBatchSchema, MissingCapabilities, InvalidRepositoryPath,
                            InvalidPathPattern, ExpectedExactRuleCode, Message, StaleSuppression,
                            Serialization, Cache, HostLaunch, HostFailed, HostTimeout,
                            CaptureLimitExceeded, IncompatibleProtocol, RuntimeVersionMismatch,
                            InvalidHostResponse>;

  // Not explicit, so a variant struct converts implicitly; this lets
  // `std::unexpected(E::Message{...})` stand where an expected of LifecycleError is returned. The
  // requires clause rejects LifecycleError itself, so copy and move still use the implicit
  // constructors.
  template <typename Variant>
    requires std::constructible_from<Kind, Variant&&>
  LifecycleError(Variant&& variant) : kind_(std::forward<Variant>(variant)) {}

  const Kind& kind() const { return kind_; }

  // Null when kind_ holds a different variant; the pointer stays valid only while this error lives
  // and is not reassigned.
  template <typename Variant>
  const Variant* get_if() const {
    return std::get_if<Variant>(&kind_);
  }

  std::string display() const;

  // Equal only when both hold the same variant index and that variant's fields compare equal.
  friend bool operator==(const LifecycleError&, const LifecycleError&) = default;

 private:
  Kind kind_;
};

}  // namespace policy
