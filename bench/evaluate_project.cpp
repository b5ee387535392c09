// Evaluating a generated project of 10,000 models on one core: cold (cache off, and
// cache on but empty) and warm (every model answered from the cache). Each scenario runs
// in a fresh child process, so the peak memory it reports is its own.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/generated_project.h"
#include "bench/measure.h"
#include "rilo/engine/evaluate.h"
#include "rilo/records/request_reader.h"

namespace {

constexpr int kModels = 10'000;
constexpr size_t kRequestReserve = 52'000'000;
// Every built-in rule; the cache is on by default.
constexpr const char* kAllRules = R"({"select":["ZEMT"]})";

struct Scenario {
  const char* name;
  const char* config_json;
  bool empty_cache_each_round;
  int rounds;
  // What every round must report, so a scenario cannot pass while measuring the wrong thing.
  std::string_view expected_counts;
};

// The generated project on disk: the model files and the project file, so the project
// fingerprint walks and hashes a realistic tree.
void write_project(const std::string& dir) {
  const std::string text = bench::generated_request_json(kModels, kRequestReserve, "{}", dir);
  auto request = rilo::read_evaluate_request(text);
  if (!request) {
    std::fprintf(stderr, "generated request did not read: %s\n", request.error().text().c_str());
    std::exit(1);
  }
  std::ofstream(dir + "/vantrel_project.toml") << "[rilo]\n";
  for (const rilo::Model& model : request->models) {
    const std::filesystem::path path = std::filesystem::path(dir) / model.relative_path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string_view(model.authored_sql);
  }
}

int run(const Scenario& scenario, const std::string& dir) {
  const std::string request = bench::generated_request_json(kModels, kRequestReserve,
                                                            scenario.config_json, dir);
  double best_wall = 1e9;
  double best_cpu = 1e9;
  for (int round = 0; round < scenario.rounds; ++round) {
    if (scenario.empty_cache_each_round) std::filesystem::remove_all(dir + "/target");
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = bench::cpu_seconds();
    auto response = rilo::evaluate_json(request);
    const double cpu = bench::cpu_seconds() - cpu_start;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    if (!response) {
      std::fprintf(stderr, "%s: evaluation failed: %s\n", scenario.name, response.error().c_str());
      return 1;
    }
    if (response->find(scenario.expected_counts) == std::string::npos) {
      const size_t tail = response->size() > 300 ? response->size() - 300 : 0;
      std::fprintf(stderr, "%s: counts are not %.*s: ...%s\n", scenario.name,
                   static_cast<int>(scenario.expected_counts.size()),
                   scenario.expected_counts.data(), response->c_str() + tail);
      return 1;
    }
    best_wall = std::min(best_wall, wall);
    best_cpu = std::min(best_cpu, cpu);
  }
  const double request_mb = static_cast<double>(request.size()) / (1024.0 * 1024.0);
  const double peak = bench::peak_megabytes();
  std::printf("%-24s %6.3f s wall, %6.3f s cpu (best of %d), %7.0f models/s; "
              "peak %4.0f MB (limit %4.0f MB = 3 x %.0f MB request + 50 MB)\n",
              scenario.name, best_wall, best_cpu, scenario.rounds, kModels / best_wall, peak,
              3 * request_mb + 50, request_mb);
  return 0;
}

// Reading the request alone, for the share of the warm run it takes.
int run_request_read(const std::string& dir) {
  const std::string request = bench::generated_request_json(kModels, kRequestReserve, "{}", dir);
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    auto parsed = rilo::read_evaluate_request(request);
    const auto stop = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(stop - start).count());
    if (!parsed) return 1;
  }
  std::printf("%-24s %6.3f s wall (best of 5), the part of every run above spent reading\n",
              "request reading only", best);
  return 0;
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "rilo-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  const std::string counts_off =
      R"("evaluated_models":10000,"cache_hits":0,"cache_misses":10000)";
  const std::string counts_warm =
      R"("evaluated_models":10000,"cache_hits":10000,"cache_misses":0)";
  const Scenario scenarios[] = {
      {"cold, cache off", R"({"select":["ZEMT"],"cache":{"enabled":false}})", false, 3, counts_off},
      {"cold, cache empty", kAllRules, true, 3, counts_off},
      // Runs after the scenario above, whose last round filled the cache.
      {"warm, all cache hits", kAllRules, false, 5, counts_warm},
  };
  int status = bench::in_child([&] {
    write_project(dir);
    return 0;
  });
  std::printf("evaluate: %d generated models, project files on disk\n", kModels);
  for (const Scenario& scenario : scenarios) {
    if (status != 0) break;
    status = bench::in_child([&] { return run(scenario, dir); });
  }
  if (status == 0) status = bench::in_child([&] { return run_request_read(dir); });
  std::filesystem::remove_all(dir);
  return status;
}
