/*
 * Resolves what a SQL unit test exercises through a ScopeLookup, built once from the scope index
 * and the tests' names, and turns resource paths into components below their ownership roots.
 * allowed_subjects and expected_directory both read the lookup. Model tests go through
 * target_parents and common_components, and other modes through each tested resource's macro or
 * function record. Components are views into the records' path texts, so they stay valid only
 * while those records live.
 */
#include "rilo/rules/project/test_targets.h"

#include <algorithm>
#include <utility>

#include "rilo/rules/project/text_parts.h"

namespace rilo::project {
namespace {

// The subject used when several target models share no directory below their roots.
constexpr std::string_view kPipelineSubject = "pipeline";

struct BelowRoot {
  Components path;
  // The number of leading components of path that belong to the root.
  size_t root_size;
};

// The path's components when the root's are a strict leading part of them.
std::optional<BelowRoot> below_root(std::string_view path, std::string_view root) {
  Components path_parts = split(path, '/');
  const Components root_parts = split(root, '/');
  // The root must have strictly fewer components, so a path equal to its root gives nullopt. The
  // comparison is by whole components, so "models_x/a" is not below "models".
  if (root_parts.size() >= path_parts.size() ||
      !std::equal(root_parts.begin(), root_parts.end(), path_parts.begin())) {
    return std::nullopt;
  }
  return BelowRoot{std::move(path_parts), root_parts.size()};
}

// The relative parent of the first model resource of each target name.
std::optional<std::vector<Components>> target_parents(const SqlTestFact& test,
                                                      const ScopeLookup& lookup) {
  std::vector<Components> parents;
  for (const std::string& target : test.target_model_names) {
    const ScopeResource* resource = lookup.first_model(target);
    // An unknown target, or a target outside its root, makes the whole answer nullopt rather than
    // a partial list.
    if (resource == nullptr) return std::nullopt;
    auto parent = relative_parent(*resource);
    if (!parent) return std::nullopt;
    parents.push_back(std::move(*parent));
  }
  return parents;
}

std::optional<Components> tested_resource_parent(const TestedResource& tested, SqlTestMode mode,
                                                 const ScopeLookup& lookup) {
  // Only non-Model tests reach this, so every mode other than Macro is looked up as a function.
  // Unlike relative_parent, the root's own components stay in the result.
  if (mode == SqlTestMode::Macro) {
    const ScopeDeclaration* macro = lookup.first_macro(tested.name);
    if (macro == nullptr) return std::nullopt;
    return direct_parent_components(macro->path, macro->ownership_root);
  }
  const ScopeResource* function = lookup.first_function(tested.name);
  if (function == nullptr) return std::nullopt;
  return direct_parent_components(function->path, function->ownership_root);
}

std::string unit_test_directory(std::string_view below) {
  // Joins with "/" as given, so an empty `below` yields "tests/unit/" with a trailing slash.
  return std::string(kUnitTestRoot) + "/" + std::string(below);
}

}  // namespace

// Map keys are views into the tests' strings and values point into the index, so both the tests
// and the index must outlive the lookup.
ScopeLookup::ScopeLookup(const ScopeIndexFacts& index, std::span<const SqlTestFact> tests)
    : has_resources_(!index.resources.empty()) {
  // Every name a test looks up starts unanswered; the first record of the name answers it.
  for (const SqlTestFact& test : tests) {
    for (const std::string& target : test.target_model_names) models_.try_emplace(target, nullptr);
    for (const TestedResource& tested : test.tested_resources) {
      if (test.mode == SqlTestMode::Macro) {
        macros_.try_emplace(tested.name, nullptr);
      } else if (test.mode != SqlTestMode::Model) {
        functions_.try_emplace(tested.name, nullptr);
      }
    }
  }
  // Only names already seeded get an answer, and only the first record fills a slot, so later
  // records of the same name in index order are ignored. The empty check skips hashing when no
  // test asked for that kind.
  auto answer = [](auto& map, std::string_view name, const auto* record) {
    if (map.empty()) return;
    const auto found = map.find(name);
    if (found != map.end() && found->second == nullptr) found->second = record;
  };
  for (const ScopeResource& resource : index.resources) {
    if (resource.kind == ResourceKind::Model) answer(models_, resource.name, &resource);
    if (resource.kind == ResourceKind::Function) answer(functions_, resource.name, &resource);
  }
  for (const ScopeDeclaration& declaration : index.declarations) {
    if (declaration.kind == DeclarationKind::Macro) answer(macros_, declaration.name, &declaration);
  }
}

Components common_components(std::span<const Components> lists) {
  if (lists.empty()) return {};
  Components common = lists.front();
  for (const Components& list : lists.subspan(1)) {
    const auto mismatch = std::ranges::mismatch(common, list);
    // Each list cuts the running prefix at its first mismatch: {a,b,c}, {a,b,d} and {a,x} leave
    // {a}.
    common.erase(mismatch.in1, common.end());
  }
  return common;
}

std::optional<Components> relative_parent(const ScopeResource& resource) {
  const auto below = below_root(resource.path, resource.ownership_root);
  if (!below) return std::nullopt;
  // Drops the root's components and the last one, the file name. The path
  // "models/sales/orders.sql" under root "models" gives {"sales"}, and a file directly in its root
  // gives an empty list.
  return Components(below->path.begin() + static_cast<std::ptrdiff_t>(below->root_size),
                    below->path.end() - 1);
}

std::optional<Components> direct_parent_components(std::string_view path,
                                                   std::string_view root) {
  auto below = below_root(path, root);
  if (!below) return std::nullopt;
  // Removing only the file name keeps the root's components in the result.
  below->path.pop_back();
  return std::move(below->path);
}

std::optional<std::string> direct_expected_parent(std::span<const Components> lists) {
  const Components common = common_components(lists);
  // Because direct components include the root, the result is empty only when the lists differ in
  // their first component or there are no lists at all.
  if (common.empty()) return std::nullopt;
  return unit_test_directory(join(common, "/"));
}

std::vector<std::string_view> allowed_subjects(const SqlTestFact& test,
                                               const ScopeLookup& lookup) {
  std::vector<std::string_view> subjects;
  if (test.mode != SqlTestMode::Model) {
    for (const TestedResource& tested : test.tested_resources) subjects.push_back(tested.name);
    return subjects;
  }
  // No targets gives no subjects, and a single target is its own subject without any lookup.
  if (test.target_model_names.empty()) return subjects;
  if (test.target_model_names.size() == 1) {
    subjects.push_back(test.target_model_names.front());
    return subjects;
  }
  const auto parents = target_parents(test, lookup);
  // An unresolved target yields an empty subject list.
  if (!parents) return subjects;
  const Components common = common_components(*parents);
  // The last shared directory names the group: parents {sales,daily} and {sales} give "sales".
  subjects.push_back(common.empty() ? kPipelineSubject : common.back());
  return subjects;
}

std::optional<std::string> expected_directory(const SqlTestFact& test,
                                              const ScopeLookup& lookup,
                                              std::string_view pipeline_directory) {
  // Non-Model tests use the direct parents, root included, of each tested resource, and one
  // unresolved resource gives no directory. A test with no tested resources also gives none, since
  // the common prefix of no lists is empty.
  if (test.mode != SqlTestMode::Model) {
    std::vector<Components> parents;
    for (const TestedResource& tested : test.tested_resources) {
      auto parent = tested_resource_parent(tested, test.mode, lookup);
      if (!parent) return std::nullopt;
      parents.push_back(std::move(*parent));
    }
    return direct_expected_parent(parents);
  }
  // Model tests need at least one target and a non-empty index.
  if (test.target_model_names.empty() || !lookup.has_resources()) return std::nullopt;
  const auto parents = target_parents(test, lookup);
  if (!parents) return std::nullopt;
  const Components common = common_components(*parents);
  // Targets sharing no directory go under pipeline_directory; one target at "models/orders.sql"
  // under root "models" has an empty parent and lands there.
  if (common.empty()) return unit_test_directory(pipeline_directory);
  // Shared parents {sales} give "tests/unit/sales".
  return unit_test_directory(join(common, "/"));
}

}  // namespace rilo::project
