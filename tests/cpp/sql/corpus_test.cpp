// Every query of the shared corpus parses, and rendering is a fixpoint on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shared_corpus.h"
#include "sql/parse.h"
#include "sql/render.h"

namespace {

// Collects the .sql files under RILO_CORPUS_DIR. The error_code overloads keep a missing or
// unreadable directory from throwing; that case gives an empty list. Sorting gives a fixed order
// across runs and platforms.
std::vector<std::filesystem::path> corpus_files() {
  std::vector<std::filesystem::path> files;
  std::filesystem::path root = RILO_CORPUS_DIR;
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps line endings byte for byte, so positions and rendering see the file as
  // stored.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SqlCorpus, EveryQueryParsesAndRendersToAFixpoint) {
  REQUIRE_CORPUS(RILO_CORPUS_DIR);
  auto files = corpus_files();
  // A corpus that shrank below 246 files fails here instead of passing on less input.
  EXPECT_GE(files.size(), 246u);
  size_t failures = 0;
  for (const auto& path : files) {
    std::string text = read_file(path);
    auto parsed = sql::parse(text);
    // A parse failure is counted and the loop goes on, so one run reports every failing file.
    if (!parsed) {
      ADD_FAILURE() << path << ": " << parsed.error().text();
      ++failures;
      continue;
    }
    // tpch/q15 wraps its query in CREATE VIEW and DROP VIEW; every file has a query.
    bool has_query = std::any_of(parsed->statements().begin(), parsed->statements().end(),
                                 [](const sql::Statement& s) { return s.kind == sql::StatementKind::Query; });
    ASSERT_TRUE(has_query) << path;
    std::string once = sql::render_queries(*parsed);
    auto reparsed = sql::parse(once);
    ASSERT_TRUE(reparsed) << path << ": " << reparsed.error().text() << "\n" << once;
    // Rendering the reparsed tree must give the same text again. That makes render_queries a
    // fixpoint after one pass.
    EXPECT_EQ(sql::render_queries(*reparsed), once) << path;
  }
  EXPECT_EQ(failures, 0u);
}

}  // namespace
