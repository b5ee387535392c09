/*
 * Implements the test-name grammar. generic compares a name's slug with a list of placeholders,
 * and canonical_identity checks an ASCII identifier shape. structured_name splits a name at "__"
 * into subject and behavior, prefers the longest known subject prefix, and sends both halves
 * through trimmed.
 */
#include "rilo/rules/project/test_names.h"

#include <algorithm>
#include <string>

#include "policy/text/white_space.h"
#include "rilo/rules/project/unicode_text.h"

namespace rilo::project {
namespace {

// generic compares these against slug output, so each entry must already be in slug form: lower
// case, with "_" between words.
constexpr std::string_view kGenericSlugs[] = {"test", "case", "works", "basic", "scenario"};
constexpr std::string_view kSeparator = "__";

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// True only for "case_" followed by one or more ASCII digits, such as "case_12". Bare "case_" and
// "case_1a" fail.
bool numbered_case(std::string_view slugged) {
  constexpr std::string_view kCase = "case_";
  if (!slugged.starts_with(kCase) || slugged.size() == kCase.size()) return false;
  return std::ranges::all_of(slugged.substr(kCase.size()), is_ascii_digit);
}

std::optional<StructuredName> trimmed(std::string_view subject, std::string_view behavior) {
  subject = policy::trim_white_space(subject);
  behavior = policy::trim_white_space(behavior);
  if (subject.empty() || behavior.empty()) return std::nullopt;
  return StructuredName{subject, behavior};
}

}  // namespace

// Slugging first lets "Basic!" and "CASE-3" match, since they slug to "basic" and "case_3".
bool generic(std::string_view text) {
  const std::string slugged = slug(text);
  return std::ranges::find(kGenericSlugs, slugged) != std::end(kGenericSlugs) ||
         numbered_case(slugged);
}

bool canonical_identity(std::string_view text) {
  // The first character must be a letter and the last a letter or digit, so "a" passes while "",
  // "_a", "1a" and "a_" fail; an inner "__" is still allowed.
  if (text.empty() || !is_ascii_lower(text.front())) return false;
  if (!is_ascii_lower(text.back()) && !is_ascii_digit(text.back())) return false;
  return std::ranges::all_of(
      text, [](char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '_'; });
}

std::optional<StructuredName> structured_name(std::string_view text,
                                              std::span<const std::string_view> subjects) {
  std::optional<std::string_view> longest;
  for (const std::string_view subject : subjects) {
    // behavior_start is where the behavior would begin, so requiring the text to be longer keeps
    // at least one character after "__": with subject "orders", "orders__x" (9 > 8) qualifies.
    const size_t behavior_start = subject.size() + kSeparator.size();
    if (text.size() > behavior_start && text.starts_with(subject) &&
        text.substr(subject.size()).starts_with(kSeparator) &&
        (!longest || subject.size() > longest->size())) {
      longest = subject;
    }
  }
  // A known subject wins outright; if trimming then empties a part, the result is nullopt with no
  // fallback, so "orders__ " gives nothing.
  if (longest) {
    return trimmed(text.substr(0, longest->size()),
                   text.substr(longest->size() + kSeparator.size()));
  }
  // The fallback splits at the first "__": "a__b__c" gives subject "a" and behavior "b__c".
  const size_t split_at = text.find(kSeparator);
  if (split_at == std::string_view::npos) return std::nullopt;
  return trimmed(text.substr(0, split_at), text.substr(split_at + kSeparator.size()));
}

}  // namespace rilo::project
