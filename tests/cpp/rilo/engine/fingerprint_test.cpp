#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <expected>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "policy/canonical/digest.h"
#include "policy/text/lossy_utf8.h"
#include "rilo/catalogue/catalogue.h"
#include "rilo/config/config_json.h"
#include "rilo/engine/policy_files.h"
#include "rilo/engine/project_fingerprint.h"
#include "rilo/engine/ruleset_fingerprint.h"
#include "temp_tree.h"

namespace {

using rilo::EvaluateRequest;

std::string raw(const policy::Digest& digest) {
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// The fingerprint of a project whose policy files, in order, concatenate to `fed`.
std::string expected_project(std::string_view fed) {
  return policy::sha256_hex(raw(policy::sha256(fed)) + "[[],[],[],[]]");
}

std::vector<std::string> sorted_files(const TempTree& tree) {
  auto files = rilo::collect_policy_files(tree.dir());
  EXPECT_TRUE(files.has_value()) << files.error();
  if (!files) return {};
  std::sort(files->begin(), files->end());
  return *files;
}

TEST(PolicyFileName, ExtensionIsTheTextAfterTheLastDot) {
  const std::pair<std::string_view, bool> cases[] = {
      {"a.sql", true},     {"a.toml", true},     {"a.yaml", true},  {"a.yml", true},
      {"a.py", true},      {"target.sql", true}, {"a.b.toml", true}, {"..py", true},
      {".x.sql", true},    {"notes.SQL", false}, {"Makefile", false}, {".py", false},
      {".sql", false},     {"a.", false},        {"a.sqlx", false},  {"a.sql.bak", false},
      {"a.pyc", false},    {"sql", false},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(rilo::is_policy_file_name(name), kept) << name;
}

TEST(PolicyFiles, WalkSkipsTargetDirectoriesAtAnyDepthAndFollowsDirectoryLinks) {
  TempTree tree;
  tree.write("vantrel_project.toml", "");
  tree.write("target.sql", "");
  tree.write("target/rilo-cache/x.sql", "");
  tree.write("models/target/deep.sql", "");
  tree.write("models/a.sql", "");
  tree.write("models/notes.SQL", "");
  tree.write("models/.py", "");
  tree.write("models/a.b.toml", "");
  tree.write("Makefile", "");
  tree.write(".hidden/h.yml", "");
  // A directory outside the project, reached only through the link.
  const TempTree elsewhere;
  elsewhere.write("linked.py", "");
  tree.link("models/via_link", elsewhere.dir());
  tree.link("models/target_file.sql", "../target.sql");
  const std::vector<std::string> expected = {
      ".hidden/h.yml",          "models/a.b.toml",           "models/a.sql",
      "models/target_file.sql", "models/via_link/linked.py", "target.sql",
      "vantrel_project.toml",
  };
  EXPECT_EQ(sorted_files(tree), expected);
}

TEST(PolicyFiles, LinkCyclesEndTheDescentButNotTheWalk) {
  TempTree tree;
  tree.write("a/x.sql", "");
  tree.link("a/back_to_root", "..");
  tree.link("a/self", ".");
  tree.write("c/d/z.sql", "");
  tree.link("c/d/up", "..");
  // Links back to the root, to a itself and to c lead into directories of the current
  // descent and are not entered.
  const std::vector<std::string> expected = {"a/x.sql", "c/d/z.sql"};
  EXPECT_EQ(sorted_files(tree), expected);
}

// Two links a level, each to the next level: 2^20 routes lead to the one file at the
// bottom. Each directory is walked once, so the file counts once, under whichever route
// the listing order took first, and a directory that is also reached by its own name is
// no exception.
TEST(PolicyFiles, EveryDirectoryIsWalkedOnceWhateverTheRoutesToIt) {
  TempTree tree;
  constexpr int kLevels = 20;
  for (int level = 0; level < kLevels; ++level) {
    const std::string next = "../level" + std::to_string(level + 1);
    tree.link("level" + std::to_string(level) + "/left", next);
    tree.link("level" + std::to_string(level) + "/right", next);
  }
  tree.write("level" + std::to_string(kLevels) + "/bottom.sql", "");
  const std::vector<std::string> files = sorted_files(tree);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files.front().ends_with("bottom.sql")) << files.front();

  TempTree shared;
  shared.write("a/x.sql", "");
  shared.link("b/to_a", "../a");
  const std::vector<std::string> either = sorted_files(shared);
  ASSERT_EQ(either.size(), 1u);
  EXPECT_TRUE(either.front() == "a/x.sql" || either.front() == "b/to_a/x.sql") << either.front();
}

// Every entry counts, directories and files without a policy name too: a walk that
// lists more than its bound stops with an error naming the project.
TEST(PolicyFiles, AWalkPastItsBoundOfEntriesFails) {
  TempTree tree;
  tree.write("a/x.sql", "");
  tree.write("a/notes.txt", "");
  tree.write("b/c/y.yml", "");
  tree.link("a/again", "../b");
  // a, b, a/x.sql, a/notes.txt, a/again, b/c, b/c/y.yml: seven entries, whichever way
  // the walk reaches b.
  auto files = rilo::collect_policy_files(tree.dir(), 7);
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(files->size(), 2u);
  files = rilo::collect_policy_files(tree.dir(), 6);
  ASSERT_FALSE(files);
  EXPECT_EQ(files.error(), "could not fingerprint rilo project: more than 6 files and "
                           "directories below " + tree.dir());
}

TEST(PolicyFiles, ListingErrorsAndDanglingLinks) {
  TempTree tree;
  auto missing = rilo::collect_policy_files(tree.at("absent").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "could not read rilo project directory: No such file or directory");

  tree.link("dangling.txt", "nowhere");
  tree.link("dangling.sql", "nowhere");
  EXPECT_EQ(sorted_files(tree), std::vector<std::string>{"dangling.sql"});
  auto fingerprint = rilo::fingerprint_project(tree.dir(), EvaluateRequest{});
  ASSERT_FALSE(fingerprint);
  EXPECT_EQ(fingerprint.error(), "could not fingerprint rilo project file " + tree.dir() +
                                     "/dangling.sql: No such file or directory");
}

// A device or FIFO with a policy name could block the read or never end; it fails the
// fingerprint with its path, whether reached by a link or standing there itself.
TEST(ProjectFingerprint, PolicyFileThatIsNoRegularFileFails) {
  TempTree tree;
  tree.write("models/a.sql", "select 1");
  const std::string failed =
      "could not fingerprint rilo project file " + tree.dir() + "/models/x.sql: not a regular file";
  for (const std::string_view device : {"/dev/zero", "/dev/urandom", "/dev/null"}) {
    tree.link("models/x.sql", device);
    auto fingerprint = rilo::fingerprint_project(tree.dir(), EvaluateRequest{});
    ASSERT_FALSE(fingerprint) << device;
    EXPECT_EQ(fingerprint.error(), failed) << device;
    std::filesystem::remove(tree.at("models/x.sql"));
  }
  ASSERT_EQ(::mkfifo(tree.at("models/x.sql").c_str(), 0600), 0);
  auto fingerprint = rilo::fingerprint_project(tree.dir(), EvaluateRequest{});
  ASSERT_FALSE(fingerprint);
  EXPECT_EQ(fingerprint.error(), failed);
}

// The walk keeps its descent on the heap: a tree far deeper than a small stack could
// recurse through is walked whole on one.
TEST(PolicyFiles, DeepTreeOnASmallStack) {
  TempTree tree;
  std::string relative;
  for (int depth = 0; depth < 900; ++depth) relative += "d/";
  tree.write(relative + "deep.sql", "");
  tree.write("top.sql", "");
  std::expected<std::vector<std::string>, std::string> files;
  pthread_attr_t attributes;
  ASSERT_EQ(::pthread_attr_init(&attributes), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
  struct Walk {
    const TempTree& tree;
    std::expected<std::vector<std::string>, std::string>& files;
  } walk{tree, files};
  pthread_t thread;
  ASSERT_EQ(::pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  auto& run = *static_cast<Walk*>(argument);
                  run.files = rilo::collect_policy_files(run.tree.dir());
                  return nullptr;
                },
                &walk),
            0);
  ASSERT_EQ(::pthread_join(thread, nullptr), 0);
  ::pthread_attr_destroy(&attributes);
  ASSERT_TRUE(files) << files.error();
  std::sort(files->begin(), files->end());
  EXPECT_EQ(*files, (std::vector<std::string>{relative + "deep.sql", "top.sql"}));
}

TEST(ComponentOrder, SeparatorSortsBeforeEveryByte) {
  std::vector<std::string> paths = {"a.b", "a/b", "ab", "a", "a/b/c", "B", "a-b/c", "\xC3\xA9"};
  std::sort(paths.begin(), paths.end(), rilo::component_less);
  const std::vector<std::string> expected = {"B", "a", "a/b", "a/b/c", "a-b/c", "a.b", "ab",
                                             "\xC3\xA9"};
  EXPECT_EQ(paths, expected);
  std::vector<std::string> sorted = {"a.b", "a/b", "ab", "a", "a/b/c", "B", "a-b/c", "\xC3\xA9"};
  rilo::sort_by_components(sorted);
  EXPECT_EQ(sorted, expected);
}

TEST(ComponentOrder, SortingAgreesWithTheComparison) {
  // Paths from a few names and separators, in every mix, with shared prefixes.
  std::mt19937 random(5);
  const std::string_view pieces[] = {"a", "b", "a.b", "a-b", "ab", "\xC3\xA9", "B", "a b"};
  std::vector<std::string> paths;
  for (int i = 0; i < 2000; ++i) {
    std::string path;
    for (unsigned depth = 1 + random() % 4; depth > 0; --depth) {
      if (!path.empty()) path += '/';
      path += pieces[random() % std::size(pieces)];
    }
    paths.push_back(std::move(path));
  }
  std::vector<std::string> expected = paths;
  std::stable_sort(expected.begin(), expected.end(), rilo::component_less);
  rilo::sort_by_components(paths);
  EXPECT_EQ(paths, expected);
}

TEST(ProjectFingerprint, EmptyProjectHashesOnlyTheSeedStep) {
  TempTree tree;
  tree.write("Makefile", "not a policy file");
  tree.write("target/x.sql", "cache");
  auto fingerprint = rilo::fingerprint_project(tree.dir(), EvaluateRequest{});
  ASSERT_TRUE(fingerprint) << fingerprint.error();
  EXPECT_EQ(*fingerprint, expected_project(""));
  EXPECT_EQ(*fingerprint, rilo::fingerprint_request_facts(raw(policy::sha256("")), {}));
}

TEST(ProjectFingerprint, FeedsPathThenContentsInComponentOrder) {
  TempTree tree;
  tree.write("a.b.toml", "TOML");
  tree.write("a/x.sql", "select 1");
  tree.write("a-b/y.yml", "");
  tree.write("bad\xFF.py", "py");
  auto fingerprint = rilo::fingerprint_project(tree.dir(), EvaluateRequest{});
  ASSERT_TRUE(fingerprint) << fingerprint.error();
  const std::string fed = "a/x.sqlselect 1a-b/y.ymla.b.tomlTOMLbad\xEF\xBF\xBD.pypy";
  EXPECT_EQ(*fingerprint, expected_project(fed));

  // A large file is streamed in chunks; the digest is over its whole contents.
  const std::string large(300'000, 'q');
  tree.write("z.sql", large);
  fingerprint = rilo::fingerprint_project(tree.dir(), EvaluateRequest{});
  ASSERT_TRUE(fingerprint) << fingerprint.error();
  EXPECT_EQ(*fingerprint, expected_project(fed + "z.sql" + large));
}

TEST(ProjectFingerprint, GivenFingerprintReplacesTheFilesButNotTheFacts) {
  TempTree tree;
  EvaluateRequest request;
  request.project_dir = tree.dir();
  request.project_fingerprint = "front-end";
  auto before = rilo::project_fingerprint(request);
  ASSERT_TRUE(before);
  EXPECT_EQ(*before, policy::sha256_hex("front-end[[],[],[],[]]"));
  tree.write("models/a.sql", "select 1");
  EXPECT_EQ(rilo::project_fingerprint(request), before);

  rilo::Declaration status;
  status.name = "status";
  status.relative_path = "enums/status.yml";
  request.public_enums.push_back(status);
  auto with_enum = rilo::project_fingerprint(request);
  ASSERT_TRUE(with_enum);
  EXPECT_NE(*with_enum, *before);
  // The four fact lists keep their places: the same declaration as a constant differs.
  request.public_constants = std::move(request.public_enums);
  request.public_enums.clear();
  EXPECT_NE(rilo::project_fingerprint(request), with_enum);

  request.project_fingerprint.reset();
  auto from_files = rilo::project_fingerprint(request);
  ASSERT_TRUE(from_files);
  EXPECT_NE(*from_files, *before);
}

TEST(LossyUtf8, EachMaximalInvalidSubsequenceBecomesOneReplacement) {
  constexpr std::string_view r = "\xEF\xBF\xBD";
  const std::pair<std::string_view, std::string> cases[] = {
      {"plain/a.sql", "plain/a.sql"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + std::string(r) + "b"},
      {"\xE2\x82", std::string(r)},                          // truncated sequence
      {"\xE2\x82z", std::string(r) + "z"},
      {"\xC0\xAF", std::string(r) + std::string(r)},         // overlong lead
      {"\xED\xA0\x80", std::string(r) + std::string(r) + std::string(r)},  // surrogate
      {"\xF4\x90\x80\x80", std::string(r) + r.data() + r.data() + r.data()},  // above U+10FFFF
      {"\xF0\x9F\x98", std::string(r)},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(policy::lossy_utf8(bytes), text);
}

TEST(RulesetFingerprint, HashesTheSelectedRulesThenTheConfiguration) {
  const rilo::RiloConfig config;
  EXPECT_EQ(rilo::ruleset_fingerprint({}, config),
            policy::sha256_hex("[[]," + rilo::config_json(config) + "]"));
  const auto rules = rilo::catalogue();
  const std::string all = rilo::ruleset_fingerprint(rules, config);
  EXPECT_NE(all, rilo::ruleset_fingerprint(std::span(rules).first(rules.size() - 1), config));
  rilo::RiloConfig other;
  other.cache.enabled = false;
  EXPECT_NE(all, rilo::ruleset_fingerprint(rules, other));
}

}  // namespace
