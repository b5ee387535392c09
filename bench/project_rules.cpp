// The two project passes (domain layout with the declaration containers, then the SQL
// tests) over generated projects on one core: 10,000 models with 2,000 declarations and
// 2,000 SQL tests against a 50 ms budget, and the same project ten times larger to show
// how the cost grows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <span>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "bench/generated_project.h"
#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"
#include "rilo/engine/project_rules.h"
#include "rilo/rules/project/declaration_containers.h"
#include "rilo/records/request.h"
#include "rilo/rules/project/domain_layout.h"
#include "rilo/rules/project/sql_test_policy.h"

namespace {

// Compared only with the CPU time of the 10,000-model run.
constexpr double kBudgetMs = 50.0;

const char* const kOwners[] = {"orders", "order_items", "order_returns", "customers",
                               "payments", "payment_methods", "refunds", "shipments"};
const char* const kBuckets[] = {"fx", "fx/rates", "tax", "misc", "billing_cycle", "ledger"};
const char* const kRoles[] = {"macros", "enums", "constants"};
// Parallel to kRoles: `i % 3` picks both, so "macros" always pairs with Macro, "enums" with Enum
// and "constants" with Constant.
const rilo::DeclarationKind kKinds[] = {rilo::DeclarationKind::Macro, rilo::DeclarationKind::Enum,
                                        rilo::DeclarationKind::Constant};

// Process CPU time in milliseconds, the same clock as bench::cpu_seconds.
double cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The same naming scheme as bench::generated_request_json, so model k has the same name in both
// generators.
std::string model_name(size_t i) {
  return std::string(bench::kDomains[i % 5]) + "__" + bench::kLayers[i % 4] + "__entity_" +
         std::to_string(i);
}

// models/<domain>/<level>/<owner>[/<sub-owner>]/<name>.sql, with a few models directly at
// the level and some owners deeper than the default maximum.
std::string model_directory(size_t i, bench::Lcg& random) {
  std::string directory = std::string("models/") + bench::kDomains[i % 5] + "/" +
                          bench::kFolders[i % 4];
  // One value in 20 puts the model directly in the level folder; another one in 20 adds a "/daily"
  // sub-owner; the other 18 get a single owner folder.
  const uint64_t shape = random.next() % 20;
  if (shape == 0) return directory;
  // Seven consecutive models share an owner, and the suffix changes every 56: i = 60 gives
  // "orders_1".
  directory += "/" + std::string(kOwners[(i / 7) % 8]) + "_" + std::to_string((i / 56) % 25);
  if (shape == 1) directory += "/daily";
  return directory;
}

// Seed 7; draws happen in a fixed order (one per model, then one or two per declaration), so each
// size yields the same project on every run.
rilo::EvaluateRequest generated_project(size_t models, size_t declarations, size_t tests) {
  bench::Lcg random{7};
  rilo::EvaluateRequest request;
  request.models.reserve(models);
  for (size_t i = 0; i < models; ++i) {
    const std::string directory = model_directory(i, random);
    rilo::Model model;
    model.name = model_name(i);
    model.relative_path = directory + "/" + model.name + ".sql";
    rilo::ScopeResource resource;
    resource.identity = "model." + model.name;
    resource.kind = rilo::ResourceKind::Model;
    resource.name = model.name;
    resource.path = model.relative_path;
    // The ownership root stops at the level folder, so owner and sub-owner folders lie inside it.
    resource.ownership_root = std::string("models/") + bench::kDomains[i % 5] + "/" +
                              bench::kFolders[i % 4];
    request.scope_index.resources.push_back(std::move(resource));
    request.models.push_back(std::move(model));
  }
  for (size_t i = 0; i < declarations; ++i) {
    // Three consecutive declarations share a domain, one per role; every 17th declaration (i = 0,
    // 17, 34, ...) is private.
    const size_t role = i % 3;
    const std::string root = std::string(kRoles[role]) + "/" + bench::kDomains[(i / 3) % 5];
    rilo::ScopeDeclaration declaration;
    declaration.identity = "declaration." + std::to_string(i);
    declaration.kind = kKinds[role];
    declaration.name = "decl_" + std::to_string(i);
    declaration.scope = i % 17 == 0 ? rilo::ScopeKind::Private : rilo::ScopeKind::Global;
    declaration.role = kRoles[role];
    declaration.role_root = root;
    std::string directory = root;
    // A declaration that gets a bucket takes a second draw to choose it, so roughly two in three
    // have a bucket path, "fx/rates" among them being two levels deep.
    if (random.next() % 3 != 0) {
      declaration.bucket_path = kBuckets[random.next() % 6];
      directory += "/" + *declaration.bucket_path;
    }
    declaration.path = directory + "/" + std::string(kOwners[i % 8]) + "_" +
                       std::to_string(i % 41) + ".sql";
    declaration.ownership_root = kRoles[role];
    request.scope_index.declarations.push_back(std::move(declaration));
  }
  for (size_t i = 0; i < tests; ++i) {
    // Spreads tests over the models: for 10,000 models, i = 2 targets model 15,838 % 10,000 =
    // 5,838.
    const size_t target = (i * 7919) % models;
    rilo::SqlTestFact test;
    const std::string owner = kOwners[(target / 7) % 8];
    // `i / 3` gives three consecutive tests the same source path; block_index 0, 1 and 2 tells
    // them apart.
    test.source_path = "tests/unit/" + owner + "/test_" + owner + "__case_" +
                       std::to_string(i / 3) + ".sql";
    test.ownership_root = "tests/unit";
    test.block_index = i % 3;
    test.mode = rilo::SqlTestMode::Model;
    test.target_model_names.push_back(model_name(target));
    // Every fourth test also targets the next model, wrapping to model 0 after the last.
    if (i % 4 == 0) test.target_model_names.push_back(model_name((target + 1) % models));
    // Every fifth test shares the one explicit name "works__totals"; the rest are named after
    // their first target.
    test.explicit_name = (i % 5 == 0) ? std::string("works__totals")
                                      : model_name(target) + "__computes_totals";
    test.name = *test.explicit_name;
    request.sql_tests.push_back(std::move(test));
  }
  // One scenario per ten tests; every third one has the description "Test".
  for (size_t i = 0; i < tests / 10; ++i) {
    rilo::SqlScenarioFact scenario;
    scenario.source_path = "tests/scenarios/refunds__restore_balance_" + std::to_string(i) + ".sql";
    scenario.ownership_root = "tests/scenarios";
    scenario.name = scenario.source_path;
    scenario.description = i % 3 == 0 ? "Test" : "Refunds restore the prior balance";
    request.sql_scenarios.push_back(std::move(scenario));
  }
  return request;
}

// The rules the two project passes run, and only those.
rilo::SelectedRuleMap project_rules() {
  // The rule code lists of the three rule sets, each viewed as a span.
  const std::span<const rilo::RuleCode> passes[] = {rilo::domain_layout::kRules,
                                                    rilo::project::kContainerRules,
                                                    rilo::sql_test_policy::kRules};
  rilo::SelectedRuleMap selected;
  // Runs once, before any timing: each catalogue entry is kept when its code text equals a code in
  // any of the three lists.
  for (rilo::RuleMetadata& rule : rilo::catalogue()) {
    const bool in_a_pass = std::ranges::any_of(passes, [&](std::span<const rilo::RuleCode> rules) {
      return std::ranges::any_of(rules, [&](rilo::RuleCode code) { return code.text() == rule.code; });
    });
    // Keyed by code; emplace leaves an existing entry in place.
    if (in_a_pass) selected.emplace(rule.code, rule);
  }
  return selected;
}

struct Measured {
  double wall_ms;
  double cpu_ms;
  size_t faults;
};

// The best of `rounds` runs of `pass`, which answers its faults.
template <class Pass>
Measured measure(Pass pass, int rounds) {
  // Times start far above any real run so the first round always replaces them; wall and CPU
  // minima may come from different rounds.
  Measured best{1e18, 1e18, 0};
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_ms();
    // `faults` is destroyed at the end of the iteration, after both clocks have stopped, so
    // freeing it is not timed.
    const std::vector<rilo::Fault> faults = pass();
    const double cpu = cpu_ms() - cpu_start;
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best.wall_ms = std::min(best.wall_ms, wall);
    best.cpu_ms = std::min(best.cpu_ms, cpu);
    // The fault count of the last round, not a minimum; each round evaluates the same request.
    best.faults = faults.size();
  }
  return best;
}

}  // namespace

int main() {
  const rilo::SelectedRuleMap selected = project_rules();
  struct Size {
    size_t models, declarations, tests;
    int rounds;
  };
  // The second size is ten times the first in every count, with fewer rounds.
  const Size sizes[] = {{10'000, 2'000, 2'000, 15}, {100'000, 20'000, 20'000, 9}};
  std::vector<Measured> results;
  for (const Size& size : sizes) {
    const rilo::EvaluateRequest request =
        generated_project(size.models, size.declarations, size.tests);
    // Three measurements per size: the combined entry point, which the budget and growth lines
    // use, then each pass alone for the breakdown line.
    const Measured result = measure(
        [&] { return rilo::evaluate_project_rules(selected, request); }, size.rounds);
    const Measured layout = measure(
        [&] { return rilo::domain_layout::evaluate_project(selected, request); }, size.rounds);
    const Measured tests = measure(
        [&] { return rilo::sql_test_policy::evaluate_project(selected, request); }, size.rounds);
    if (result.faults == 0) {
      std::fprintf(stderr, "the generated project raised no fault: nothing was measured\n");
      return 1;
    }
    std::printf("project rules: %6zu models, %5zu declarations, %5zu SQL tests: %7.2f ms wall, "
                "%7.2f ms cpu (best of %d), %zu faults\n",
                size.models, size.declarations, size.tests, result.wall_ms, result.cpu_ms,
                size.rounds, result.faults);
    std::printf("  of which domain layout and containers %.2f ms cpu, SQL tests %.2f ms cpu\n",
                layout.cpu_ms, tests.cpu_ms);
    results.push_back(result);
  }
  // results follows the order of `sizes`, so index 0 is the 10,000-model project.
  const double growth = results[1].cpu_ms / results[0].cpu_ms;
  // The n log n ratio for ten times the size: 10 × ln(100,000) / ln(10,000) = 10 × 5 / 4 = 12.5.
  const double n_log_n = 10.0 * std::log(100'000.0) / std::log(10'000.0);
  std::printf("project rules: 10,000-model project %s the %.0f ms budget; ten times the project "
              "costs %.1fx (n log n would be %.1fx)\n",
              results[0].cpu_ms <= kBudgetMs ? "within" : "OVER", kBudgetMs, growth, n_log_n);
  return 0;
}
