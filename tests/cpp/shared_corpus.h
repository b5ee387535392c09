// The shared corpus of third-party SQL lives beside the repository (RILO_CORPUS_DIR).
// A test that reads it is skipped when it is missing on a developer's machine, and
// fails under CI (the CI environment variable set), where a missing corpus would make
// a green run check less than it claims.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace shared_corpus {

inline bool required() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view value(ci);
  return !value.empty() && value != "0" && value != "false";
}

}  // namespace shared_corpus

// Ends the calling test when the directory `dir` is missing: a failure under CI, a skip
// elsewhere.
#define REQUIRE_CORPUS(dir)                                                                  \
  do {                                                                                       \
    const std::filesystem::path corpus_dir_(dir);                                            \
    std::error_code corpus_error_;                                                           \
    if (!std::filesystem::is_directory(corpus_dir_, corpus_error_)) {                        \
      if (shared_corpus::required()) {                                                       \
        FAIL() << "the shared SQL corpus is missing at " << corpus_dir_                       \
               << "; CI is set, so the tests that read it cannot be skipped";                 \
      }                                                                                      \
      GTEST_SKIP() << "no corpus at " << corpus_dir_;                                        \
    }                                                                                        \
  } while (0)
