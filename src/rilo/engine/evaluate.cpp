#include "rilo/engine/evaluate.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/pass_error.h"
#include "rilo/catalogue/request_selection.h"
#include "rilo/catalogue/rule_registry.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/thresholds.h"
#include "rilo/engine/custom_rules_step.h"
#include "rilo/engine/exception_paths.h"
#include "rilo/engine/model_cache_identity.h"
#include "rilo/engine/path_join.h"
#include "rilo/engine/project_fingerprint.h"
#include "rilo/engine/project_rules.h"
#include "rilo/engine/result_cache.h"
#include "rilo/engine/rule_list_checks.h"
#include "rilo/engine/ruleset_fingerprint.h"
#include "rilo/engine/suppress_faults.h"
#include "rilo/records/api_version.h"
#include "rilo/records/fault_json.h"
#include "rilo/rules/model/checks.h"
#include "rilo/rules/model/evaluate_model.h"
#include "rilo/rules/model/project_wide_checks.h"

namespace rilo {
namespace {

// The tests-and-coverage family: its verdicts read project facts.
constexpr RuleFamily kProjectFactsFamily = rule_family("tests");

// A custom rule's verdict may depend on more than the cache identity covers, so its
// results are cached only when the project says they can be.
bool caching_on(const RiloConfig& config, std::span<const RuleMetadata> selected) {
  return config.cache.enabled && (!selects_custom_rule(selected) || config.cache.require_cacheable);
}

// Rules whose verdict reaches beyond the model's own facts tie cached results to the
// project's files and facts.
bool needs_project_fingerprint(std::span<const RuleMetadata> selected) {
  return std::ranges::any_of(selected, [](const RuleMetadata& rule) {
    return rule.project_wide || rule.custom || kProjectFactsFamily.holds(rule.code);
  });
}

// Ascending byte-wise by relative_path; equal paths keep their request order.
std::vector<const Model*> evaluation_order(const std::vector<Model>& models) {
  std::vector<const Model*> order;
  order.reserve(models.size());
  for (const Model& model : models) order.push_back(&model);
  std::ranges::stable_sort(order, {}, &Model::relative_path);
  return order;
}

std::string response_json(std::vector<Fault> faults, uint64_t models, uint64_t hits,
                          uint64_t misses, std::string ruleset_fingerprint) {
  EvaluateResponse response;
  response.version = kApiVersion;
  response.faults = std::move(faults);
  response.evaluated_models = models;
  response.cache_hits = hits;
  response.cache_misses = misses;
  response.ruleset_fingerprint = std::move(ruleset_fingerprint);
  return response_to_json(response);
}

// With nothing selected no model, project or cache work is done; the exceptions are
// still checked, and suppression still validates them.
std::expected<std::string, std::string> answer_without_rules(const EvaluateRequest& request,
                                                             std::string ruleset_fingerprint) {
  RETURN_IF_ERROR(check_exception_paths(request.config, request.project_dir));
  RETURN_IF_ERROR(suppress_faults({}, request.config, {}));
  return response_json({}, 0, 0, 0, std::move(ruleset_fingerprint));
}

struct ModelCounts {
  uint64_t hits = 0;
  uint64_t misses = 0;
};

// Everything the model loop needs besides the models.
struct ModelRun {
  const ModelEvaluationContext& context;
  const std::optional<Cache>& cache;
  std::string_view ruleset_fingerprint;
  const std::optional<std::string>& project_fingerprint;
};

// Appends each model's faults, from the cache where it holds them. Cache writes of
// earlier models stay on disk when a later model fails.
std::expected<ModelCounts, std::string> evaluate_models(std::span<const Model* const> order,
                                                        const ModelRun& run,
                                                        std::vector<Fault>& faults) {
  ModelCounts counts;
  ModelCacheIdentity identities(run.ruleset_fingerprint, run.project_fingerprint);
  const SelectedRuleTexts rule_texts(run.context.selected);
  for (const Model* each : order) {
    const Model& model = *each;
    std::string identity;
    if (run.cache) {
      ASSIGN_OR_RETURN(identity, identities.of(model));
      const size_t first = faults.size();
      ASSIGN_OR_RETURN(const bool hit,
                       run.cache->get(model.relative_path, identity, faults, &rule_texts.known()));
      if (hit) {
        // Entries written while the first model of a request still carried the
        // project-wide checks hold their faults too; those are evaluated afresh for every
        // request, so they never come from an entry.
        const auto cached = faults.begin() + static_cast<std::ptrdiff_t>(first);
        faults.erase(std::remove_if(cached, faults.end(),
                                    [](const Fault& fault) {
                                      return is_project_wide_code(fault.code);
                                    }),
                     faults.end());
        ++counts.hits;
        continue;
      }
    }
    const size_t first = faults.size();
    RETURN_IF_ERROR(evaluate_model(model, run.context, faults));
    // Its rules have run: the model's SQL, decoded for them from the request's JSON, goes
    // again, so that a run never holds every model's SQL twice (text and JSON) at once.
    model.query_sql.let_text_go();
    model.authored_sql.let_text_go();
    if (run.cache) {
      RETURN_IF_ERROR(run.cache->put(model.relative_path, identity,
                                     std::span<const Fault>(faults).subspan(first)));
    }
    ++counts.misses;
  }
  return counts;
}

}  // namespace

std::expected<std::string, std::string> evaluate_json(std::string_view request_text) {
  ASSIGN_OR_RETURN(auto opened, read_and_select_evaluate(request_text));
  const EvaluateRequest& request = opened.request;
  const RiloConfig& config = request.config;
  const std::vector<RuleMetadata>& selected = opened.selected;
  RETURN_IF_ERROR(check_exception_rules(config, opened.rules));
  RETURN_IF_ERROR(check_ignore_selectors(config, opened.rules));

  std::string fingerprint = ruleset_fingerprint(selected, config);
  const SelectedRuleMap selected_map = selected_rule_map(selected);
  ASSIGN_OR_RETURN(auto custom_faults, evaluate_custom_rules(request, selected_map));
  ASSIGN_OR_RETURN(auto overrides, resolve_threshold_overrides(config));
  if (selected.empty()) return answer_without_rules(request, std::move(fingerprint));

  const bool cached = caching_on(config, selected);
  std::optional<std::string> project_fp;
  if (needs_project_fingerprint(selected)) {
    // Only cache identities use its value; without a cache only its errors count.
    if (cached) {
      ASSIGN_OR_RETURN(project_fp, project_fingerprint(request));
    } else {
      RETURN_IF_ERROR(check_project_fingerprint(request));
    }
  }
  std::optional<Cache> cache;
  if (cached) cache.emplace(join_path(request.project_dir, kCacheSubdirectory));
  const std::vector<const Model*> order = evaluation_order(request.models);

  std::vector<Fault> faults = evaluate_project_rules(selected_map, request);
  const std::vector<ScheduledCheck> checks = scheduled_checks(selected_map);
  const ModelEvaluationContext context{
      .config = config, .selected = selected_map, .request = request,
      .threshold_overrides = overrides, .checks = checks};
  const ModelRun run{context, cache, fingerprint, project_fp};
  ASSIGN_OR_RETURN(const ModelCounts counts, evaluate_models(order, run, faults));
  // The checks of the whole request, once, whatever the cache answered: they come with
  // the models, so a request without models has none.
  if (!order.empty()) {
    std::ranges::move(evaluate_project_wide_checks(context), std::back_inserter(faults));
  }
  std::ranges::move(custom_faults, std::back_inserter(faults));
  // The models are most of the request, and nothing below reads them: they are let go
  // before the answer is made, so that the two never take memory at once.
  const uint64_t model_count = request.models.size();
  std::vector<Model>().swap(opened.request.models);

  RETURN_IF_ERROR(check_exception_paths(config, request.project_dir));
  ASSIGN_OR_RETURN(auto remaining, suppress_faults(std::move(faults), config, selected));
  return response_json(std::move(remaining), model_count, counts.hits, counts.misses,
                       std::move(fingerprint));
}

}  // namespace rilo
