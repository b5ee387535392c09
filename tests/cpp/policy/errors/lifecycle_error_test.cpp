/*
 * Tests LifecycleError, a value type that holds one of several variants, each rendered by
 * display() into a fixed message. The first test pins every variant's text, including empty lists,
 * the largest integer values and an optional symbol. The second test checks that a copy is equal
 * to its source but independent of it, and that the variant can be queried through kind() and
 * get_if.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy/errors/lifecycle_error.h"

namespace {

using policy::LifecycleError;

TEST(LifecycleError, EveryVariantDisplaysItsText) {
  struct Case {
    LifecycleError error;
    std::string text;
  };
  // MissingCapabilities prints the list in the order given, so any sorting has to happen where the
  // list is built. An empty list still prints the prefix with its trailing space. A
  // StaleSuppression symbol, when present, is appended to the path after "::". The largest 64-bit
  // and 32-bit values print in full.
  const std::vector<Case> cases = {
      {LifecycleError::UnsupportedBatchSchema{2, 1},
       "unsupported analysis batch schema 2; expected 1"},
      {LifecycleError::MissingCapabilities{{"b", "a"}},
       "analysis runtime is missing required capabilities: b, a"},
      {LifecycleError::MissingCapabilities{{}},
       "analysis runtime is missing required capabilities: "},
      {LifecycleError::InvalidRepositoryPath{"./a"},
       "path must be repository-relative POSIX text: ./a"},
      {LifecycleError::InvalidPathPattern{"models/[a-"},
       "invalid repository path pattern: models/[a-"},
      {LifecycleError::ExpectedExactRuleCode{"ZEMTS"}, "expected one exact rule code: ZEMTS"},
      {LifecycleError::Message{"suppression reason must be non-empty"},
       "suppression reason must be non-empty"},
      {LifecycleError::StaleSuppression{{"ZEMTS001", "models/a.sql", "legacy", std::nullopt}},
       "rule suppression no longer matches a finding: ZEMTS001 models/a.sql. Remove it or "
       "update its scope. Reason: legacy"},
      {LifecycleError::StaleSuppression{{"ZEMTS001", "models/a.sql", "legacy", "cte_x"}},
       "rule suppression no longer matches a finding: ZEMTS001 models/a.sql::cte_x. Remove it "
       "or update its scope. Reason: legacy"},
      {LifecycleError::Serialization{"bad"}, "serialization failed: bad"},
      {LifecycleError::Cache{"disk full"}, "cache operation failed: disk full"},
      {LifecycleError::HostLaunch{"no such file"}, "could not launch custom host: no such file"},
      {LifecycleError::HostFailed{"exit status 3"}, "custom host failed: exit status 3"},
      {LifecycleError::HostTimeout{18446744073709551615u},
       "custom host exceeded its 18446744073709551615ms execution timeout"},
      {LifecycleError::CaptureLimitExceeded{policy::HostOutputStream::Stderr, 1048576},
       "custom host stderr exceeded its 1048576-byte capture limit"},
      {LifecycleError::CaptureLimitExceeded{policy::HostOutputStream::Stdout, 10},
       "custom host stdout exceeded its 10-byte capture limit"},
      {LifecycleError::IncompatibleProtocol{4294967295u, 1},
       "incompatible custom-host protocol 4294967295; expected 1"},
      {LifecycleError::RuntimeVersionMismatch{"0.9", "1.0"},
       "custom-host runtime version 0.9 does not match 1.0"},
      {LifecycleError::InvalidHostResponse{"not JSON"}, "invalid custom-host response: not JSON"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(LifecycleError, CopiesAreIndependentWholeValues) {
  const LifecycleError original =
      LifecycleError::StaleSuppression{{"ZEMTS001", "models/a.sql", "legacy", "cte_x"}};
  LifecycleError copy = original;
  EXPECT_EQ(copy, original);
  // StaleSuppression is the alternative at index 6 of the kind variant, so reordering the variants
  // changes this value.
  EXPECT_EQ(copy.kind().index(), 6u);
  // Reassigning the copy leaves the original holding its StaleSuppression.
  copy = LifecycleError::Cache{"x"};
  EXPECT_NE(copy, original);
  EXPECT_NE(original.get_if<LifecycleError::StaleSuppression>(), nullptr);
}

}  // namespace
