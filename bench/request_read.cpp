// Reading a generated evaluate request of 10,000 models (about 50 MB) on one core.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/generated_project.h"
#include "rilo/records/request_reader.h"

int main() {
  // Default config "{}" and project_dir "."; the 50,000,000 bytes only size the buffer.
  const std::string request = bench::generated_request_json(10'000, 50'000'000);
  // Decimal megabytes, so the MB/s rate uses the same unit.
  const double megabytes = static_cast<double>(request.size()) / 1e6;

  double best_seconds = 1e9;
  size_t models = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    // Only the read is timed; parsing errors end the run before any rate is printed.
    auto parsed = rilo::read_evaluate_request(request);
    const auto stop = std::chrono::steady_clock::now();
    if (!parsed) {
      std::fprintf(stderr, "request did not read: %s\n", parsed.error().text().c_str());
      return 1;
    }
    models = parsed->models.size();
    best_seconds = std::min(best_seconds, std::chrono::duration<double>(stop - start).count());
  }
  std::printf("request read: %zu models, %.1f MB, best of 5: %.3f s, %.0f MB/s (target >= 200)\n",
              models, megabytes, best_seconds, megabytes / best_seconds);
  return 0;
}
