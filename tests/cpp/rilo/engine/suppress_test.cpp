/*
 * Tests the two steps that turn rule faults into results. fault_to_finding checks that line and
 * column fit in 32 bits and views the fault's texts as a policy::FindingView. suppress_faults
 * orders the faults and removes those matched by a RiloConfig's rule exceptions and ignores. The
 * SuppressFaults fixture keeps one config plus the whole catalogue as the rules evaluated, and
 * except adds exceptions before suppress runs. The error cases cover stale and duplicate
 * exceptions, bad paths and oversized positions, and show which check runs first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rilo/catalogue/catalogue.h"
#include "rilo/engine/finding_conversion.h"
#include "rilo/engine/suppress_faults.h"

namespace {

using rilo::Fault;

// 2^32 - 1; adding one as uint64_t gives 4294967296, which must be rejected rather than wrapped.
constexpr uint64_t kU32Max = 4294967295u;

TEST(FaultToFinding, PositionsMustFitIn32BitsLineFirst) {
  const struct {
    uint64_t line;
    uint64_t column;
    const char* error;
  } cases[] = {
      {kU32Max, kU32Max, nullptr},
      {kU32Max + 1, 1, "rilo fault line exceeds u32"},
      {kU32Max + 1, kU32Max + 1, "rilo fault line exceeds u32"},
      {1, kU32Max + 1, "rilo fault column exceeds u32"},
  };
  // When both line and column overflow, the error names the line, so the line is checked first.
  for (const auto& c : cases) {
    // Fault fields in order: code, path, line, column, message, remediation.
    auto finding = rilo::fault_to_finding({"ZEMTS001", "a.sql", c.line, c.column, "m", "r"});
    if (c.error == nullptr) {
      ASSERT_TRUE(finding) << finding.error();
      // At the limit the line converts without loss, to 4294967295.
      EXPECT_EQ(finding->line, std::optional<uint32_t>(static_cast<uint32_t>(c.line)));
    } else {
      ASSERT_FALSE(finding);
      EXPECT_EQ(finding.error(), c.error);
    }
  }
}

TEST(FaultToFinding, ViewsTheFaultsTexts) {
  const Fault fault{"ZEMTS001", "models/a.sql", 4, 9, "message", ""};
  auto finding = rilo::fault_to_finding(fault);
  ASSERT_TRUE(finding);
  // The finding gets severity Error though the fault names none. An empty remediation stays an
  // empty string rather than nullopt, while symbol is nullopt.
  EXPECT_EQ(*finding, (policy::FindingView{.code = "ZEMTS001",
                                           .path = "models/a.sql",
                                           .message = "message",
                                           .symbol = std::nullopt,
                                           .remediation = "",
                                           .line = 4,
                                           .column = 9,
                                           .severity = policy::Severity::Error}));
  // The finding's path points at the fault's own bytes, so the fault has to outlive the finding.
  EXPECT_EQ(finding->path.data(), fault.path.view().data());
}

class SuppressFaults : public ::testing::Test {
 protected:
  // The faults are moved in, and the fixture's config and catalogue rules decide what is kept.
  std::expected<std::vector<Fault>, std::string> suppress(std::vector<Fault> faults) const {
    return rilo::suppress_faults(std::move(faults), config, evaluated);
  }
  void except(std::string rule, std::string path) {
    // Each exception pairs one rule code with one exact path; its reason text appears in none of
    // the expected errors.
    config.rule_exceptions.push_back({std::move(rule), std::move(path), "legacy"});
  }

  rilo::RiloConfig config;
  std::vector<rilo::RuleMetadata> evaluated = rilo::catalogue();
};

TEST_F(SuppressFaults, OrdersByPathLineColumnCodeMessage) {
  auto kept = suppress({
      {"ZEMTS001", "a.sql", 10, 1, "m", ""},
      {"ZEMTS002", "a.sql", 2, 1, "m", ""},
      {"ZEMTS001", "a.sql", 2, 1, "m", ""},
      {"ZEMTS001", "B.sql", 1, 1, "m", ""},
      {"ZEMTS001", "a.sql", 2, 1, "m", ""},
  });
  ASSERT_TRUE(kept) << kept.error();
  const std::vector<Fault> expected = {
      {"ZEMTS001", "B.sql", 1, 1, "m", ""},  {"ZEMTS001", "a.sql", 2, 1, "m", ""},
      {"ZEMTS001", "a.sql", 2, 1, "m", ""},  {"ZEMTS002", "a.sql", 2, 1, "m", ""},
      {"ZEMTS001", "a.sql", 10, 1, "m", ""},
  };
  EXPECT_EQ(*kept, expected);
}

TEST_F(SuppressFaults, ExceptionsAndIgnoresRemoveFaults) {
  except("ZEMTS001", "models/a.sql");
  config.rule_ignores.push_back({{"ZEMTQ"}, {"models/*.sql"}, "generated"});
  auto kept = suppress({
      {"ZEMTS001", "models/a.sql", 3, 1, "m", ""},
      {"ZEMTS001", "models/a.sql", 9, 1, "m", ""},
      {"ZEMTS002", "models/a.sql", 1, 1, "m", ""},
      {"ZEMTQ001", "models/b.sql", 1, 1, "m", ""},
      {"ZEMTQ001", "models/x/b.sql", 1, 1, "m", ""},
  });
  ASSERT_TRUE(kept) << kept.error();
  const std::vector<Fault> expected = {
      {"ZEMTS002", "models/a.sql", 1, 1, "m", ""},
      {"ZEMTQ001", "models/x/b.sql", 1, 1, "m", ""},
  };
  EXPECT_EQ(*kept, expected);
}

TEST_F(SuppressFaults, ErrorTexts) {
  const Fault in_a{"ZEMTS001", "models/a.sql", 1, 1, "m", ""};
  struct Case {
    std::vector<std::pair<std::string, std::string>> exceptions;
    std::vector<Fault> faults;
    bool rules_ran;
    std::string error;
  };
  // Each case sets the exceptions, the faults, whether rules ran, and the expected error, with an
  // empty string meaning success.
  const Case cases[] = {
      {{{"ZEMTS002", "models/a.sql"}}, {in_a}, true,
       "stale rilo exception suppresses no fault: ZEMTS002 at models/a.sql"},
      {{{"ZEMTS001", "models/a.sql"}, {"ZEMTS001", "models/a.sql"}}, {in_a}, true,
       "invalid rilo lifecycle: overlapping exact suppressions for ZEMTS001 at models/a.sql"},
      {{}, {{"ZEMTS001", "./models/a.sql", 1, 1, "m", ""}}, true,
       "invalid rilo lifecycle: path must be repository-relative POSIX text: ./models/a.sql"},
      // The position check comes before any suppression work.
      {{}, {{"ZEMTS001", "/abs.sql", kU32Max + 1, 1, "m", ""}}, true,
       "rilo fault line exceeds u32"},
      // With no rule run nothing is stale, but the exceptions are still checked.
      {{{"ZEMTS002", "models/a.sql"}}, {}, false, ""},
      {{{"ZEMTS001", "models/a.sql"}, {"ZEMTS001", "models/a.sql"}}, {}, false,
       "invalid rilo lifecycle: overlapping exact suppressions for ZEMTS001 at models/a.sql"},
  };
  for (const Case& c : cases) {
    config.rule_exceptions.clear();
    for (const auto& [rule, path] : c.exceptions) except(rule, path);
    // When rules_ran is false the rule list is empty, so an exception matching no fault is not
    // reported stale. Duplicate exceptions are still an error even then.
    auto kept = rilo::suppress_faults(c.faults, config,
                                      c.rules_ran ? std::span(evaluated)
                                                  : std::span<const rilo::RuleMetadata>());
    // Success is compared as an empty string, so every case expecting "" must succeed.
    EXPECT_EQ(kept ? std::string() : kept.error(), c.error);
  }
}

}  // namespace
