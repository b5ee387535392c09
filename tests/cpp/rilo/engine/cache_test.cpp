#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "policy/cache/cache.h"
#include "policy/canonical/digest.h"
#include "rilo/engine/result_cache.h"
#include "rilo/records/fault.h"
#include "temp_tree.h"

namespace {

using rilo::Cache;
using rilo::Fault;

const std::vector<Fault> kFaults = {
    {"ZEMTS001", "models/a.sql", 3, 7, "message \"quoted\"\n", "fix it"},
    {"ZEMTQ002", "models/a.sql", 1, 1, "m", ""},
};

std::string file_name(std::string_view relative_path) {
  return policy::sha256_hex(relative_path) + ".json";
}

// The cached faults, nullopt on a miss; an error fails the test.
std::optional<std::vector<Fault>> lookup(const Cache& cache, std::string_view relative_path,
                                         std::string_view identity) {
  auto got = cache.get(relative_path, identity);
  EXPECT_TRUE(got.has_value()) << got.error();
  return got ? *got : std::nullopt;
}

std::vector<std::string> listing(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ResultCache, PutWritesTheCanonicalEnvelopeAndGetReadsItBack) {
  TempTree tree;
  const Cache cache(tree.at("target/rilo-cache"));
  EXPECT_EQ(lookup(cache, "models/a.sql", "id"), std::nullopt);  // no directory yet: a miss
  ASSERT_TRUE(cache.put("models/a.sql", "id", kFaults));
  EXPECT_EQ(listing(cache.directory()), std::vector<std::string>{file_name("models/a.sql")});
  EXPECT_EQ(tree.read("target/rilo-cache/" + file_name("models/a.sql")),
            R"({"identity":"id","schema":1,"value":[)"
            R"({"code":"ZEMTS001","column":7,"line":3,"message":"message \"quoted\"\n",)"
            R"("path":"models/a.sql","remediation":"fix it"},)"
            R"({"code":"ZEMTQ002","column":1,"line":1,"message":"m","path":"models/a.sql",)"
            R"("remediation":""}]})");
  EXPECT_EQ(lookup(cache, "models/a.sql", "id"), std::optional(kFaults));
  ASSERT_TRUE(cache.put("models/b.sql", "id", {}));
  EXPECT_EQ(lookup(cache, "models/b.sql", "id"), std::optional(std::vector<Fault>{}));
}

TEST(ResultCache, ForeignOrOutdatedContentIsASilentMiss) {
  const std::string valid_value =
      R"([{"code":"A","column":1,"line":1,"message":"m","path":"p","remediation":""}])";
  const std::pair<std::string, std::string_view> cases[] = {
      {"null", "unparsable"},
      {"", "empty"},
      {R"({"identity":"id","schema":1,"value":)", "truncated"},
      {R"({"identity":"ID","schema":1,"value":[]})", "identity differs in case"},
      {R"({"identity":"other","schema":1,"value":[]})", "other identity"},
      {R"({"identity":"id","schema":2,"value":[]})", "other schema"},
      {R"({"identity":"id","schema":1,"value":[],"extra":0})", "unknown key"},
      {R"({"identity":"id","schema":1})", "missing value"},
      {R"({"identity":"id","schema":1,"value":[{"code":"A"}]})", "fault lacks keys"},
      {R"({"identity":"id","schema":1,"value":)" + valid_value + "} x", "trailing text"},
  };
  TempTree tree;
  const Cache cache(tree.root());
  const std::string name = file_name("m.sql");
  for (const auto& [content, why] : cases) {
    tree.write(name, content);
    EXPECT_EQ(lookup(cache, "m.sql", "id"), std::nullopt) << why;
    EXPECT_EQ(tree.read(name), content) << why << ": a miss leaves the file alone";
  }
  // The same layout with the right identity is a hit, so the misses above are the
  // contents' doing; and a put replaces whatever stood there.
  tree.write(name, R"({"identity":"id","schema":1,"value":)" + valid_value + "}\n");
  auto hit = cache.get("m.sql", "id");
  ASSERT_TRUE(hit && *hit);
  EXPECT_EQ((*hit)->size(), 1u);
  tree.write(name, "null");
  ASSERT_TRUE(cache.put("m.sql", "id", kFaults));
  EXPECT_EQ(lookup(cache, "m.sql", "id"), std::optional(kFaults));
}

TEST(ResultCache, FileNameIsTheDigestOfTheUtf8Path) {
  TempTree tree;
  const Cache cache(tree.root());
  const std::string composed = "models/caf\xC3\xA9.sql";
  const std::string decomposed = "models/cafe\xCC\x81.sql";
  ASSERT_TRUE(cache.put(composed, "id", kFaults));
  ASSERT_TRUE(cache.put(decomposed, "id", {}));
  EXPECT_EQ(listing(tree.root()).size(), 2u);
  EXPECT_EQ(lookup(cache, composed, "id"), std::optional(kFaults));
  // Models sharing a path share the file: the later put wins.
  ASSERT_TRUE(cache.put(composed, "id", {}));
  EXPECT_EQ(lookup(cache, composed, "id"), std::optional(std::vector<Fault>{}));
  EXPECT_EQ(listing(tree.root()).size(), 2u);
}

TEST(ResultCache, DirectoryAtTheFilePathFailsBothWaysAndStays) {
  TempTree tree;
  const Cache cache(tree.root());
  const auto path = tree.at(file_name("m.sql"));
  tree.write(file_name("m.sql") + "/keep.txt", "kept");

  const std::string failed = "cache operation failed: " + path.string() + ": Is a directory";
  auto read = cache.get("m.sql", "id");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "could not read rilo cache: " + failed);
  auto written = cache.put("m.sql", "id", kFaults);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "could not write rilo cache: " + failed);
  // The failed put removed its temporary file and touched nothing else.
  EXPECT_EQ(listing(tree.root()), std::vector<std::string>{file_name("m.sql")});
  EXPECT_EQ(tree.read(file_name("m.sql") + "/keep.txt"), "kept");
}

TEST(ResultCache, CacheDirectoryThatIsAFile) {
  TempTree tree;
  tree.write("target/rilo-cache", "precious");
  const Cache cache(tree.at("target/rilo-cache"));
  const std::string file = (tree.at("target/rilo-cache") / file_name("m.sql")).string();

  auto read = cache.get("m.sql", "id");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(),
            "could not read rilo cache: cache operation failed: " + file + ": Not a directory");
  auto written = cache.put("m.sql", "id", kFaults);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().starts_with("could not write rilo cache: cache operation failed: " +
                                          tree.at("target/rilo-cache").string() + ": "))
      << written.error();
  EXPECT_EQ(tree.read("target/rilo-cache"), "precious");
  EXPECT_EQ(listing(tree.at("target")), std::vector<std::string>{"rilo-cache"});
}

// A device or FIFO could block the read, never end or change under it: whatever stands
// at the file path and is no regular file fails the read, as a directory does, and is
// left where it is.
TEST(ResultCache, FileThatIsNoRegularFileIsAReadError) {
  TempTree tree;
  const Cache cache(tree.root());
  const auto path = tree.at(file_name("m.sql"));
  const std::string failed = "could not read rilo cache: cache operation failed: " +
                             path.string() + ": not a regular file";
  for (const std::string_view device : {"/dev/zero", "/dev/urandom", "/dev/null"}) {
    tree.link(file_name("m.sql"), device);
    auto read = cache.get("m.sql", "id");
    ASSERT_FALSE(read) << device;
    EXPECT_EQ(read.error(), failed) << device;
    EXPECT_EQ(std::filesystem::read_symlink(path), device);
    std::filesystem::remove(path);
  }
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  auto read = cache.get("m.sql", "id");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), failed);
  EXPECT_TRUE(std::filesystem::is_fifo(path));
}

// A file larger than the bound is not read at all: a miss, left for the next put.
TEST(ResultCache, FileBeyondTheSizeBoundIsAMiss) {
  TempTree tree;
  const Cache cache(tree.root());
  const auto path = tree.at(file_name("m.sql"));
  ASSERT_TRUE(cache.put("m.sql", "id", kFaults));
  // The entry padded with white space to exactly the bound still parses, and is a hit.
  const std::string entry = tree.read(file_name("m.sql"));
  std::string padded = entry + std::string(rilo::kMaxCacheFileBytes - entry.size(), ' ');
  tree.write(file_name("m.sql"), padded);
  EXPECT_EQ(lookup(cache, "m.sql", "id"), std::optional(kFaults));
  padded.push_back(' ');
  tree.write(file_name("m.sql"), padded);
  EXPECT_EQ(lookup(cache, "m.sql", "id"), std::nullopt);
  EXPECT_EQ(std::filesystem::file_size(path), rilo::kMaxCacheFileBytes + 1);
  padded = {};

  // Sparse, so the test writes nothing: 3 GiB would not fit in memory on every machine.
  ASSERT_EQ(::truncate(path.c_str(), off_t{3} << 30), 0);
  EXPECT_EQ(lookup(cache, "m.sql", "id"), std::nullopt);
  ASSERT_TRUE(cache.put("m.sql", "id", kFaults));
  EXPECT_EQ(tree.read(file_name("m.sql")), entry);
}

// A put whose entry's name is taken (an older entry) writes under a temporary name and
// renames it into place. Temporary names are predictable; a link or file planted at one
// is never followed, truncated or removed: the put fails with the cache error of that
// path, and the older entry stays.
TEST(ResultCache, PlantedFileAtTheTemporaryNameIsNeverFollowed) {
  TempTree tree;
  const Cache cache(tree.at("cache"));
  const policy::TemporaryStamp stamp{.process_id = 7, .thread_id = 8, .nanoseconds = 9};
  const auto final_path = tree.at("cache/" + file_name("m.sql"));
  const auto temporary = policy::temporary_cache_path(final_path, stamp);
  tree.write("cache/" + file_name("m.sql"), "older");
  tree.write("victim.txt", "precious");
  tree.link("cache/" + temporary.filename().string(), "../victim.txt");

  auto written = cache.put("m.sql", "id", kFaults, stamp);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "could not write rilo cache: cache operation failed: " +
                                 temporary.string() + ": File exists");
  EXPECT_EQ(tree.read("victim.txt"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(temporary));
  EXPECT_EQ(tree.read("cache/" + file_name("m.sql")), "older");

  std::filesystem::remove(temporary);
  tree.write("cache/" + temporary.filename().string(), "someone else's");
  EXPECT_FALSE(cache.put("m.sql", "id", kFaults, stamp));
  EXPECT_EQ(tree.read("cache/" + temporary.filename().string()), "someone else's");
  EXPECT_EQ(tree.read("cache/" + file_name("m.sql")), "older");
  // With the name free, the same stamp writes.
  std::filesystem::remove(temporary);
  ASSERT_TRUE(cache.put("m.sql", "id", kFaults, stamp));
  EXPECT_EQ(lookup(cache, "m.sql", "id"), std::optional(kFaults));
  EXPECT_EQ(listing(tree.at("cache")), std::vector<std::string>{file_name("m.sql")});
}

// A cache whose directory is missing when it first looks answers misses without looking
// again, yet reads back what it puts itself (two models may share a path), and a later
// cache of the same directory reads every entry.
TEST(ResultCache, DirectoryMissingAtFirstStillReadsWhatItPuts) {
  TempTree tree;
  const Cache cache(tree.at("target/rilo-cache"));
  EXPECT_EQ(lookup(cache, "a.sql", "id"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(tree.at("target")));
  ASSERT_TRUE(cache.put("a.sql", "id", kFaults));
  EXPECT_EQ(lookup(cache, "a.sql", "id"), std::optional(kFaults));
  EXPECT_EQ(lookup(cache, "b.sql", "id"), std::nullopt);
  ASSERT_TRUE(cache.put("b.sql", "other", {}));
  EXPECT_EQ(lookup(cache, "b.sql", "id"), std::nullopt);
  std::vector<std::string> entries{file_name("a.sql"), file_name("b.sql")};
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(listing(tree.at("target/rilo-cache")), entries);

  const Cache later(tree.at("target/rilo-cache"));
  EXPECT_EQ(lookup(later, "a.sql", "id"), std::optional(kFaults));
  EXPECT_EQ(lookup(later, "b.sql", "other"), std::optional(std::vector<Fault>{}));
}

TEST(ResultCache, UnreadableFileIsAReadError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempTree tree;
  const Cache cache(tree.root());
  ASSERT_TRUE(cache.put("m.sql", "id", kFaults));
  const auto path = tree.at(file_name("m.sql"));
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  auto read = cache.get("m.sql", "id");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "could not read rilo cache: cache operation failed: " + path.string() +
                              ": Permission denied");
}

// Writers in separate processes replace one model's file over and over while the parent
// reads it: every read is a miss-free hit of exactly one writer's faults.
TEST(ResultCache, ConcurrentWritersNeverLeaveAMixedFile) {
  TempTree tree;
  const Cache cache(tree.root());
  std::vector<std::vector<Fault>> contents;
  for (int writer = 0; writer < 2; ++writer) {
    std::vector<Fault> faults;
    // Large enough that a torn write would be visible.
    for (int i = 0; i < 200; ++i) {
      faults.push_back({"ZEMTS00" + std::to_string(writer), "models/m.sql",
                        static_cast<uint64_t>(i + 1), 1, std::string(100, 'a' + writer), ""});
    }
    contents.push_back(std::move(faults));
  }
  ASSERT_TRUE(cache.put("models/m.sql", "id", contents[0]));

  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int round = 0; round < 300; ++round) {
        if (!cache.put("models/m.sql", "id", contents[writer])) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  int reads = 0;
  for (bool running = true; running; ++reads) {
    auto got = cache.get("models/m.sql", "id");
    ASSERT_TRUE(got) << got.error();
    ASSERT_TRUE(*got) << "a reader saw a file that does not parse";
    ASSERT_TRUE(**got == contents[0] || **got == contents[1]);
    running = ::waitpid(children[0], nullptr, WNOHANG) == 0 ||
              ::waitpid(children[1], nullptr, WNOHANG) == 0;
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(listing(tree.root()), std::vector<std::string>{file_name("models/m.sql")});
}

}  // namespace
