/*
 * Checks collect_prefix_candidates, which splits each item's name at underscores into tokens and
 * groups items by shared leading tokens. It returns a candidate for each prefix node with at least
 * the given minimum of branches, a longer prefix before its shorter one. It also checks
 * prefix_faults, which turns such candidates into ZEMTR503 faults for a given rule. A candidate
 * carries the prefix text, the path of its first item in token order, and the number of items
 * beneath it.
 */
#include "rilo/rules/project/shared_prefix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "project_fixture.h"

namespace {

using rilo::project::collect_prefix_candidates;
using rilo::project::PrefixCandidate;
using rilo::project::PrefixItem;

// Owning copies of the candidates, comparable and printable.
struct Expected {
  std::string prefix;
  std::string path;
  // How many items share the prefix, not how many branches meet the minimum.
  size_t count;

  friend bool operator==(const Expected&, const Expected&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << "(" << e.prefix << ", " << e.path << ", " << e.count << ")";
  }
};

// Items named `names`, each at the path "<name>.sql".
std::vector<Expected> candidates(const std::vector<std::string>& names, uint32_t minimum = 2) {
  // paths is filled completely before any item is made, since each PrefixItem takes its path from
  // this vector.
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(name + ".sql");
  std::vector<PrefixItem> items;
  for (size_t i = 0; i < names.size(); ++i) items.push_back({names[i], paths[i]});
  std::vector<Expected> found;
  for (const PrefixCandidate& candidate : collect_prefix_candidates(items, minimum)) {
    // The candidate's path is turned into a std::string so that Expected owns its text.
    found.push_back({candidate.prefix, std::string(candidate.path), candidate.count});
  }
  return found;
}

TEST(SharedPrefix, Candidates) {
  struct Case {
    std::string label;
    std::vector<std::string> names;
    uint32_t minimum;
    std::vector<Expected> expected;
  };
  // The minimum counts distinct branches: two equal names give one branch and no candidate, while
  // a name that ends at the prefix is a branch of its own. In the longer-prefix case, order has
  // two branches but three items, hence a count of 3. Empty tokens join like any other token, so a
  // followed by "" gives the prefix a_. Siblings sort by raw bytes, so Z comes before a, and a
  // non-ASCII lead byte sorts after b.
  const std::vector<Case> cases = {
      {"two share order", {"order_items", "order_returns", "customers"}, 2,
       {{"order", "order_items.sql", 2}}},
      {"longer prefix first",
       {"order_items_daily", "order_items_weekly", "order_returns"}, 2,
       {{"order_items", "order_items_daily.sql", 2}, {"order", "order_items_daily.sql", 3}}},
      {"a lone name", {"order_items"}, 2, {}},
      {"below the minimum", {"order_items", "order_returns"}, 3, {}},
      {"at the minimum", {"order_items", "order_returns", "order_lines"}, 3,
       {{"order", "order_items.sql", 3}}},
      // A name ending at the prefix counts as a branch, and its items come first.
      {"name ending at the prefix", {"order_items", "order"}, 2, {{"order", "order.sql", 2}}},
      {"the same name twice", {"orders", "orders"}, 2, {}},
      {"no shared token", {"orders", "customers"}, 2, {}},
      // Empty tokens are kept: a__b and a__c share the tokens "a" and "".
      {"empty tokens", {"a__b", "a__c"}, 2, {{"a_", "a__b.sql", 2}}},
      {"siblings in byte order",
       {"b_x", "b_y", "a_x", "a_y", "Z_x", "Z_y", "\xc3\xa9_x", "\xc3\xa9_y"},
       2,
       {{"Z", "Z_x.sql", 2}, {"a", "a_x.sql", 2}, {"b", "b_x.sql", 2},
        {"\xc3\xa9", "\xc3\xa9_x.sql", 2}}},
      {"first collected follows token order, not input order", {"order_z", "order_a"}, 2,
       {{"order", "order_a.sql", 2}}},
      {"no items", {}, 2, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(candidates(c.names, c.minimum), c.expected) << c.label;
}

TEST(SharedPrefix, DeepNamesNeitherRecurseNorOverflow) {
  std::string shared;
  // There are 200,000 t tokens followed by x or y. Every node on the way has one branch, so only
  // the last node qualifies, and its prefix is the shared text without the trailing underscore.
  for (int i = 0; i < 200'000; ++i) shared += "t_";
  // Only the deepest shared node branches.
  EXPECT_EQ(candidates({shared + "x", shared + "y"}),
            (std::vector<Expected>{{shared.substr(0, shared.size() - 1), shared + "x.sql", 2}}));
}

TEST(SharedPrefix, FaultTexts) {
  // prefix_faults takes the selected rule entry, the items, the minimum and the noun used in the
  // message, and it appends to faults. The quote in the prefix is escaped inside the message's
  // quotes but not in the remediation, and c shares no token with the others.
  const rilo::SelectedRuleMap selected = project_test::selected_codes({"ZEMTR503"});
  const std::vector<PrefixItem> items = {
      {"a\"b_x", "models/one.sql"}, {"a\"b_y", "models/two.sql"}, {"c", "models/three.sql"}};
  std::vector<rilo::Fault> faults;
  rilo::project::prefix_faults(selected.at("ZEMTR503"), items, 2, "owner directories", faults);
  EXPECT_EQ(project_test::reported(faults),
            (std::vector<project_test::Reported>{
                {"ZEMTR503", "models/one.sql",
                 "2 sibling owner directories encode the implicit owner or bucket \"a\\\"b\"",
                 "Consolidate these siblings beneath a\"b/, or rename them when the shared token "
                 "prefix is not a real concern."}}));
}

}  // namespace
