/*
 * Checks evaluate_declaration_containers against the five container rules ZEMTH301 to ZEMTH305:
 * direct files mixed with bucketed ones, bucket depth, files per container, generic bucket names,
 * and sibling files sharing a name prefix. Each test builds scope declarations with the fixture's
 * declaration helper, places them alone in a request with optional thresholds, runs the evaluator
 * with a chosen set of codes and compares the faults' codes, paths, messages and remediations. The
 * expected messages show containers keyed by role root and first bucket component, and faults
 * ordered by root name, then by rule.
 */
#include "rilo/rules/project/declaration_containers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "project_fixture.h"

namespace {

using project_test::codes_and_paths;
using project_test::declaration;
using project_test::Reported;
using project_test::reported;
using project_test::selected_codes;
using rilo::DeclarationKind;

// The default code set selects every container rule.
const std::vector<std::string> kContainerCodes = {"ZEMTH301", "ZEMTH302", "ZEMTH303",
                                                  "ZEMTH304", "ZEMTH305"};

// The request carries only the declarations and the threshold map, keyed by names such as
// "max_enum_container_files"; everything else stays default, and faults land in a fresh vector in
// the evaluator's order.
std::vector<rilo::Fault> container_faults(std::vector<rilo::ScopeDeclaration> declarations,
                                          const std::vector<std::string>& codes = kContainerCodes,
                                          std::map<std::string, uint32_t> thresholds = {}) {
  rilo::EvaluateRequest request;
  request.scope_index.declarations = std::move(declarations);
  request.config.thresholds = std::move(thresholds);
  std::vector<rilo::Fault> faults;
  rilo::project::evaluate_declaration_containers(selected_codes(codes), request, faults);
  return faults;
}

// A macro with role and root both "macros"; nullopt marks a file directly in the root, while any
// bucket string, even an empty one, marks it grouped.
rilo::ScopeDeclaration macro(std::string path, std::optional<std::string> bucket = std::nullopt) {
  return declaration(std::move(path), DeclarationKind::Macro, "macros", "macros",
                     std::move(bucket));
}

// An enum with role "enums" under the given root; the bucket works as in macro.
rilo::ScopeDeclaration enum_in(std::string root, std::string path,
                               std::optional<std::string> bucket = std::nullopt) {
  return declaration(std::move(path), DeclarationKind::Enum, "enums", std::move(root),
                     std::move(bucket));
}

// Each row pairs a direct macro in root "m" with one bucketed declaration, so a ZEMTH301 fault
// appears only when that second one is counted. Private scope, the "seeds" role, a missing role or
// root and the case-changed "Macros" role keep it out, while local "_macros" and inherited
// "_constants" declarations count.
TEST(DeclarationContainers, OnlyPublicDeclarationsWithARoleRootAndRoleCount) {
  // Each pair would mix a direct with a grouped file if it formed a container.
  struct Case {
    std::string label;
    rilo::ScopeDeclaration grouped;
    bool counted;
  };
  const Case cases[] = {
      {"private", declaration("m/b/x.sql", DeclarationKind::Macro, "macros", "m", "b",
                              rilo::ScopeKind::Private), false},
      {"seeds role", declaration("m/b/x.sql", DeclarationKind::Macro, "seeds", "m", "b"), false},
      {"no role", declaration("m/b/x.sql", DeclarationKind::Macro, std::nullopt, "m", "b"), false},
      {"no role root", declaration("m/b/x.sql", DeclarationKind::Macro, "macros", std::nullopt,
                                   "b"), false},
      {"role case differs", declaration("m/b/x.sql", DeclarationKind::Macro, "Macros", "m", "b"),
       false},
      {"local", declaration("m/b/x.sql", DeclarationKind::Macro, "_macros", "m", "b",
                            rilo::ScopeKind::Local), true},
      {"inherited constants", declaration("m/b/x.sql", DeclarationKind::Constant, "_constants",
                                          "m", "b", rilo::ScopeKind::Inherited), true},
  };
  for (const Case& c : cases) {
    const auto direct = declaration("m/y.sql", DeclarationKind::Macro, "macros", "m");
    EXPECT_EQ(container_faults({direct, c.grouped}, {"ZEMTH301"}).size(), c.counted ? 1u : 0u)
        << c.label;
  }
}

TEST(DeclarationContainers, Shape) {
  using V = std::vector<Reported>;
  // Input order fx/a, b, c, fx/d gives one fault on the first direct file, naming the first
  // grouped one; the second direct file adds nothing.
  EXPECT_EQ(reported(container_faults({macro("macros/fx/a.sql", "fx"), macro("macros/b.sql"),
                                       macro("macros/c.sql"), macro("macros/fx/d.sql", "fx")},
                                      {"ZEMTH301"})),
            (V{{"ZEMTH301", "macros/b.sql",
                "declaration role \"macros\" mixes direct file \"macros/b.sql\" with grouped "
                "file \"macros/fx/a.sql\"",
                "Keep every declaration file directly in this role, or move every file into one "
                "level of meaningful concern buckets."}}));
  // All-direct and all-grouped roots do not mix, so neither reports.
  EXPECT_TRUE(container_faults({macro("macros/a.sql"), macro("macros/b.sql")}, {"ZEMTH301"})
                  .empty());
  EXPECT_TRUE(container_faults({macro("macros/x/a.sql", "x"), macro("macros/y/b.sql", "y")},
                               {"ZEMTH301"})
                  .empty());
  // An empty bucket_path is one empty bucket: grouped, not direct.
  EXPECT_EQ(container_faults({macro("macros/a.sql"), macro("macros/b.sql", "")}, {"ZEMTH301"})
                .size(),
            1u);
}

TEST(DeclarationContainers, DepthAndBucketNames) {
  using V = std::vector<Reported>;
  // Bucket "misc/misc" has depth 2 against a default maximum of 1, and its repeated "misc"
  // component gives one ZEMTH304 fault, not two.
  const auto misc = macro("macros/misc/misc/a.sql", "misc/misc");
  EXPECT_EQ(reported(container_faults({misc}, {"ZEMTH302", "ZEMTH304"})),
            (V{{"ZEMTH302", "macros/misc/misc/a.sql",
                "declaration role \"macros\" has bucket depth 2; configured maximum is 1",
                "Flatten this bucket path or set rilo.thresholds.max_role_container_depth to at "
                "least 2."},
               {"ZEMTH304", "macros/misc/misc/a.sql",
                "declaration bucket \"misc\" does not name a specific concern",
                "Rename this bucket after the concrete concern it contains."}}));
  // Raising max_role_container_depth to the bucket's depth silences ZEMTH302.
  EXPECT_EQ(container_faults({misc}, {"ZEMTH302"}, {{"max_role_container_depth", 2}}).size(), 0u);

  struct Case {
    std::string bucket;
    std::vector<std::string> reported_components;
  };
  // Generic names are matched per path component and case-sensitively: "fx/common/util" reports
  // "common" then "util", while "Misc", "commons" and the empty bucket report nothing.
  const Case cases[] = {
      {"common", {"common"}}, {"helper", {"helper"}},   {"helpers", {"helpers"}},
      {"shared", {"shared"}}, {"util", {"util"}},       {"utils", {"utils"}},
      {"enums", {"enums"}},   {"_macros", {"_macros"}}, {"_constants", {"_constants"}},
      {"Misc", {}},           {"fx", {}},               {"fx/common/util", {"common", "util"}},
      {"commons", {}},        {"", {}},
  };
  // Only ZEMTH304 runs, and each fault's message is collected to compare against one message per
  // listed component.
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    for (const rilo::Fault& fault :
         container_faults({macro("macros/f.sql", c.bucket)}, {"ZEMTH304"})) {
      seen.emplace_back(fault.message);
    }
    std::vector<std::string> expected;
    for (const std::string& component : c.reported_components) {
      expected.push_back("declaration bucket \"" + component +
                         "\" does not name a specific concern");
    }
    EXPECT_EQ(seen, expected) << c.bucket;
  }
  // Two declarations of one file report a bucket once; another file reports it again.
  EXPECT_EQ(codes_and_paths(container_faults(
                {macro("macros/misc/a.sql", "misc"), macro("macros/misc/a.sql", "misc"),
                 macro("macros/misc/b.sql", "misc")},
                {"ZEMTH304"})),
            (std::vector<std::pair<std::string, std::string>>{
                {"ZEMTH304", "macros/misc/a.sql"}, {"ZEMTH304", "macros/misc/b.sql"}}));
}

// Builds count enums e0.sql, e1.sql and so on under enums/ plus bucket_dir, which must end with a
// slash when not empty, all sharing one bucket.
std::vector<rilo::ScopeDeclaration> enums(size_t count, const std::string& bucket_dir,
                                          std::optional<std::string> bucket) {
  std::vector<rilo::ScopeDeclaration> made;
  for (size_t i = 0; i < count; ++i) {
    made.push_back(enum_in("enums", "enums/" + bucket_dir + "e" + std::to_string(i) + ".sql",
                           bucket));
  }
  return made;
}

TEST(DeclarationContainers, Capacity) {
  using V = std::vector<Reported>;
  const std::string remediation =
      "Group these files by a meaningful concern or increase the declaration-kind container "
      "threshold explicitly.";
  // The default enum container maximum is 10: eleven direct files give one fault on the first
  // file, e0.sql, and ten give none.
  EXPECT_EQ(reported(container_faults(enums(11, "", std::nullopt), {"ZEMTH303"})),
            (V{{"ZEMTH303", "enums/e0.sql",
                "declaration container \"enums\" has 11 files; configured maximum is 10",
                remediation}}));
  EXPECT_TRUE(container_faults(enums(10, "", std::nullopt), {"ZEMTH303"}).empty());

  // A group spans its nested buckets; groups come in key order, the direct group first.
  auto mixed = enums(6, "fx/", "fx");
  // The six fx files and five fx/rates files form one container "enums/fx" of 11, and the three
  // direct files form "enums"; with a maximum of 2 both report, "enums" first.
  for (auto& nested : enums(5, "fx/rates/", "fx/rates")) mixed.push_back(nested);
  for (auto& direct : enums(3, "", std::nullopt)) mixed.push_back(direct);
  EXPECT_EQ(reported(container_faults(mixed, {"ZEMTH303"},
                                      {{"max_enum_container_files", 2}})),
            (V{{"ZEMTH303", "enums/e0.sql",
                "declaration container \"enums\" has 3 files; configured maximum is 2",
                remediation},
               {"ZEMTH303", "enums/fx/e0.sql",
                "declaration container \"enums/fx\" has 11 files; configured maximum is 2",
                remediation}}));
}

TEST(DeclarationContainers, CapacityThresholdFollowsTheFirstFilesKind) {
  // The whole container takes the threshold of its first file's kind, not of its role: Macro first
  // uses max 1 and two files report, while Enum first (max 5) and Constant first (max 3) do not.
  const std::map<std::string, uint32_t> thresholds = {{"max_macro_container_files", 1},
                                                      {"max_enum_container_files", 5},
                                                      {"max_constant_container_files", 3}};
  // Every file sits directly in root "r" with role "macros", so only the kind differs between
  // rows.
  auto of = [](DeclarationKind kind, const std::string& name) {
    return declaration("r/" + name + ".sql", kind, "macros", "r");
  };
  struct Case {
    DeclarationKind first;
    DeclarationKind second;
    std::string expected;  // the message, or empty
  };
  const Case cases[] = {
      {DeclarationKind::Macro, DeclarationKind::Enum,
       "declaration container \"r\" has 2 files; configured maximum is 1"},
      {DeclarationKind::Enum, DeclarationKind::Macro, ""},
      {DeclarationKind::Constant, DeclarationKind::Macro, ""},
  };
  for (const Case& c : cases) {
    const auto faults =
        container_faults({of(c.first, "a"), of(c.second, "b")}, {"ZEMTH303"}, thresholds);
    EXPECT_EQ(faults.empty() ? std::string() : faults[0].message, c.expected);
  }
}

TEST(DeclarationContainers, SharedFilePrefixesPerBucket) {
  using V = std::vector<Reported>;
  // Prefixes are grouped per bucket: fx_rates and fx_spots in bucket fx share "fx", while the
  // direct fx_forwards stands alone; in bucket v1.0, order_x without an extension and
  // order_y.tar.sql share "order", the token before the first underscore. Each fault sits on its
  // group's first file.
  const auto faults = container_faults(
      {macro("macros/fx/fx_rates.sql", "fx"), macro("macros/fx/fx_spots.sql", "fx"),
       macro("macros/fx_forwards.sql"), macro("macros/v1.0/order_x", "v1.0"),
       macro("macros/v1.0/order_y.tar.sql", "v1.0")},
      {"ZEMTH305"});
  EXPECT_EQ(reported(faults),
            (V{{"ZEMTH305", "macros/fx/fx_rates.sql",
                "2 sibling declaration files encode the implicit owner or bucket \"fx\"",
                "Consolidate these siblings beneath fx/, or rename them when the shared token "
                "prefix is not a real concern."},
               {"ZEMTH305", "macros/v1.0/order_x",
                "2 sibling declaration files encode the implicit owner or bucket \"order\"",
                "Consolidate these siblings beneath order/, or rename them when the shared token "
                "prefix is not a real concern."}}));
  // Two direct files sharing "fx" report nothing when min_shared_container_prefix_files is 0 or 3.
  EXPECT_TRUE(container_faults({macro("macros/fx_a.sql"), macro("macros/fx_b.sql")},
                               {"ZEMTH305"}, {{"min_shared_container_prefix_files", 0}})
                  .empty());
  EXPECT_TRUE(container_faults({macro("macros/fx_a.sql"), macro("macros/fx_b.sql")},
                               {"ZEMTH305"}, {{"min_shared_container_prefix_files", 3}})
                  .empty());
}

TEST(DeclarationContainers, OrderContainersByNameAndRulesInTheirOrder) {
  // Eleven files in misc/x trip every rule in root "macros" (depth 2, generic "misc", a shared
  // "fx" prefix, eleven files in "macros/misc"), and the direct file makes the root mix. Root
  // "Macros" sorts first byte-wise; within a root, rules come as 301, 302 per file, 304 per file,
  // 303, 305.
  std::vector<rilo::ScopeDeclaration> declarations;
  // Container "macros": every rule reports.
  for (int i = 0; i < 11; ++i) {
    declarations.push_back(macro("macros/misc/x/fx_" + std::to_string(i) + ".sql", "misc/x"));
  }
  declarations.push_back(macro("macros/direct.sql"));
  // Container "Macros" sorts first (byte-wise); it only mixes.
  declarations.push_back(declaration("M/a.sql", DeclarationKind::Macro, "macros", "Macros"));
  declarations.push_back(declaration("M/b/c.sql", DeclarationKind::Macro, "macros", "Macros", "b"));
  std::vector<std::string> codes;
  for (const rilo::Fault& fault : container_faults(declarations)) codes.emplace_back(fault.code);
  std::vector<std::string> expected = {"ZEMTH301", "ZEMTH301"};
  for (int i = 0; i < 11; ++i) expected.push_back("ZEMTH302");
  for (int i = 0; i < 11; ++i) expected.push_back("ZEMTH304");
  expected.push_back("ZEMTH303");
  expected.push_back("ZEMTH305");
  EXPECT_EQ(codes, expected);
  // The first fault is the "Macros" mix, reported on its direct file.
  EXPECT_EQ(container_faults(declarations).front().path, "M/a.sql");
  // An empty code set selects no rule, so nothing is reported.
  EXPECT_TRUE(container_faults(declarations, {}).empty());
}

}  // namespace
