// Why a policy could not be resolved.
#pragma once

#include <concepts>
#include <string>
#include <utility>
#include <variant>

#include "policy/rule_codes/tier.h"

namespace policy {

// Holds exactly one of five variant structs. It is built implicitly from any of them and read
// through kind() or get_if.
class PolicyError {
 public:
  struct InvalidSelector {
    std::string group;
    std::string selector;
    friend bool operator==(const InvalidSelector&, const InvalidSelector&) = default;
  };
  struct SelectorMatchesNoConfiguredRule {
    std::string group;
    std::string selector;
    friend bool operator==(const SelectorMatchesNoConfiguredRule&,
                           const SelectorMatchesNoConfiguredRule&) = default;
  };
  struct SelectorMatchesOnlyInapplicableRules {
    std::string group;
    std::string selector;
    bool exact = false;  // the selector is itself an exact code
    friend bool operator==(const SelectorMatchesOnlyInapplicableRules&,
                           const SelectorMatchesOnlyInapplicableRules&) = default;
  };
  // `code` is the rule code that was given two tiers, and `first` and `second` are those tiers in
  // the order tier_conflict receives them.
  struct TierConflict {
    std::string code;
    PolicyTier first = PolicyTier::Blocking;
    PolicyTier second = PolicyTier::Blocking;
    friend bool operator==(const TierConflict&, const TierConflict&) = default;
  };
  // Two distinct codes that both name the same `implementation_code`.
  struct DuplicateImplementation {
    std::string first_code;
    std::string second_code;
    std::string implementation_code;
    friend bool operator==(const DuplicateImplementation&,
                           const DuplicateImplementation&) = default;
  };

  using Kind = std::variant<InvalidSelector, SelectorMatchesNoConfiguredRule,
                            SelectorMatchesOnlyInapplicableRules, TierConflict,
                            DuplicateImplementation>;

  // Implicit conversion from a variant struct. The constraint excludes PolicyError itself, so it
  // does not take over copying or moving.
  template <typename Variant>
    requires std::constructible_from<Kind, Variant&&>
  PolicyError(Variant&& variant) : kind_(std::forward<Variant>(variant)) {}

  const Kind& kind() const { return kind_; }

  // Returns null unless kind_ holds exactly `Variant`.
  template <typename Variant>
  const Variant* get_if() const {
    return std::get_if<Variant>(&kind_);
  }

  // Debug form: `TierConflict { code: "ABCS001", first: Blocking, second: Warning }`, texts
  // in quoted form.
  std::string debug_text() const;

  // Defaulted, so it compares the variant index and then that variant's fields.
  friend bool operator==(const PolicyError&, const PolicyError&) = default;

 private:
  Kind kind_;
};

// Shorthand that builds a TierConflict, taking ownership of `code`.
PolicyError tier_conflict(std::string code, PolicyTier first, PolicyTier second);

}  // namespace policy
