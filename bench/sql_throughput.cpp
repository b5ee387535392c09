// Parse and render throughput of the SQL front end over the shared corpus, one core.
// Both rates count corpus bytes (the text whose trees are parsed or rendered) per
// second of this thread's CPU time, so that other work on a shared machine does not
// count against it; the render line also shows the rate of rendered bytes.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sql/parse.h"
#include "sql/render.h"

namespace {

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::string> load_corpus() {
  std::vector<std::string> texts;
  std::error_code error;
  std::filesystem::path root = RILO_CORPUS_DIR;
  if (!std::filesystem::is_directory(root, error)) return texts;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sql") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  return texts;
}

// Runs one pass over the corpus until at least `seconds` have gone by; the best of
// several rounds is reported, since the machine is shared.
template <class Pass>
double best_seconds_per_pass(Pass pass, double seconds) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    size_t passes = 0;
    double start = cpu_seconds();
    double elapsed = 0;
    do {
      pass();
      ++passes;
      elapsed = cpu_seconds() - start;
    } while (elapsed < seconds / 5);
    best = std::min(best, elapsed / static_cast<double>(passes));
  }
  return best;
}

}  // namespace

int main() {
  std::vector<std::string> corpus = load_corpus();
  if (corpus.empty()) {
    std::printf("sql_throughput: no corpus at %s, skipped\n", RILO_CORPUS_DIR);
    return 0;
  }
  size_t bytes = 0;
  for (const auto& text : corpus) bytes += text.size();

  std::vector<sql::ParseResult> parsed;
  for (const auto& text : corpus) {
    auto result = sql::parse(text);
    if (!result) {
      std::printf("sql_throughput: parse error: %s\n", result.error().text().c_str());
      return 1;
    }
    parsed.push_back(std::move(*result));
  }

  size_t statements = 0;
  double parse_seconds = best_seconds_per_pass(
      [&] {
        for (const auto& text : corpus) {
          auto result = sql::parse(text);
          statements += result ? result->statements().size() : 0;
        }
      },
      2.0);

  std::string out;
  out.reserve(bytes * 2);
  size_t rendered = 0;
  double render_seconds = best_seconds_per_pass(
      [&] {
        out.clear();
        for (const auto& result : parsed) {
          for (const sql::Statement& statement : result.statements()) {
            if (statement.query) sql::render(*statement.query, out);
          }
        }
        rendered = out.size();
      },
      2.0);

  double megabytes = static_cast<double>(bytes) / 1e6;
  std::printf("sql_throughput: corpus %zu files, %.2f MB\n", corpus.size(), megabytes);
  std::printf("  parse : %8.1f MB/s  (%.2f ms per corpus pass; target >= 150 MB/s)\n", megabytes / parse_seconds,
              parse_seconds * 1e3);
  std::printf("  render: %8.1f MB/s  (%.2f ms per corpus pass, %.1f MB/s of rendered text; target >= 300 MB/s)\n",
              megabytes / render_seconds, render_seconds * 1e3,
              static_cast<double>(rendered) / 1e6 / render_seconds);
  return statements > 0 ? 0 : 1;
}
