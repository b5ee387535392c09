/*
 * Builds the debug text of a PolicyError. DebugWriter collects `Name { field: value, ... }` text,
 * and each debug_of overload writes one variant's name and its fields in declaration order.
 * debug_text picks the overload for the held variant with std::visit. The file also defines the
 * tier_conflict helper declared beside the class.
 */
#include "policy/errors/policy_error.h"

#include <string_view>

#include "policy/text/quoted.h"

namespace policy {
namespace {

// Writes `Name { field: value, ... }`.
class DebugWriter {
 public:
  // The text starts as the variant name followed by " { ", so a writer given no fields would
  // finish as "Name {  }".
  explicit DebugWriter(std::string_view name) : out_(name) { out_ += " { "; }

  // Text fields go through append_quoted, so a value holding quotes or separators cannot blur the
  // field boundaries.
  DebugWriter& field(std::string_view name, const std::string& text) {
    begin_field(name);
    append_quoted(out_, text);
    return *this;
  }
  DebugWriter& field(std::string_view name, bool value) {
    begin_field(name);
    out_ += value ? "true" : "false";
    return *this;
  }
  // Tiers are written bare through to_string and are not quoted, as in `first: Blocking`.
  DebugWriter& field(std::string_view name, PolicyTier tier) {
    begin_field(name);
    out_ += to_string(tier);
    return *this;
  }

  // const and returns a copy, so the writer itself is left without the closing brace.
  std::string finish() const { return out_ + " }"; }

 private:
  // Every field but the first is preceded by ", ", and first_ tracks which is which.
  void begin_field(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
  }

  std::string out_;
  bool first_ = true;
};

using E = PolicyError;

std::string debug_of(const E::InvalidSelector& e) {
  return DebugWriter("InvalidSelector").field("group", e.group).field("selector", e.selector).finish();
}
std::string debug_of(const E::SelectorMatchesNoConfiguredRule& e) {
  return DebugWriter("SelectorMatchesNoConfiguredRule")
      .field("group", e.group)
      .field("selector", e.selector)
      .finish();
}
std::string debug_of(const E::SelectorMatchesOnlyInapplicableRules& e) {
  return DebugWriter("SelectorMatchesOnlyInapplicableRules")
      .field("group", e.group)
      .field("selector", e.selector)
      .field("exact", e.exact)
      .finish();
}
std::string debug_of(const E::TierConflict& e) {
  return DebugWriter("TierConflict")
      .field("code", e.code)
      .field("first", e.first)
      .field("second", e.second)
      .finish();
}
std::string debug_of(const E::DuplicateImplementation& e) {
  return DebugWriter("DuplicateImplementation")
      .field("first_code", e.first_code)
      .field("second_code", e.second_code)
      .field("implementation_code", e.implementation_code)
      .finish();
}

}  // namespace

// std::visit needs a debug_of overload for each of the five variants; a new variant without one
// fails to compile here.
std::string PolicyError::debug_text() const {
  return std::visit([](const auto& variant) { return debug_of(variant); }, kind_);
}

// Moves `code` into the variant, and the converting constructor turns the TierConflict into a
// PolicyError on return.
PolicyError tier_conflict(std::string code, PolicyTier first, PolicyTier second) {
  return PolicyError::TierConflict{std::move(code), first, second};
}

}  // namespace policy
