// Exact suppressions by rule and file: each file holds either one whole-file suppression
// or any number of symbol suppressions, never both.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

#include "policy/errors/lifecycle_error.h"
#include "policy/findings/findings.h"
#include "policy/suppressions/exact_suppression.h"
#include "policy/suppressions/text_hash.h"

namespace policy {

// Suppressions are named by their position in the configured list.
struct ExactLocation {
  std::optional<size_t> file;
  TextMap<size_t> symbols;
};

class ExactIndex {
 public:
  // Fails with "overlapping exact suppressions for {} at {}" when the file already has a
  // whole-file suppression, or gets one next to symbol suppressions (so two identical
  // whole-file entries overlap), and with "duplicate exact suppression for {} at {}" for
  // a repeated symbol.
  std::expected<void, LifecycleError> insert(size_t index, const ExactSuppression& suppression);

  // The suppression covering a finding: the file's whole-file one, else the one for the
  // finding's symbol.
  std::optional<size_t> matching(const FindingView& finding) const;

 private:
  TextMap<TextMap<ExactLocation>> by_rule_;
};

}  // namespace policy
