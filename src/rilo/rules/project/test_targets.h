// What a SQL unit test exercises, found in the scope index: the subjects its name may
// give and the directory that mirrors the ownership of its targets.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rilo/records/scope_index.h"
#include "rilo/records/sql_test.h"

namespace rilo::project {

inline constexpr std::string_view kUnitTestRoot = "tests/unit";

using Components = std::vector<std::string_view>;

// The first model and function resources and the first macro declaration of each name,
// in scope-index order, for the names the tests look up (targets and tested resources):
// a project has far more resources than its tests name. Only looked up, never iterated,
// so hashed; a name nothing answers maps to nullptr.
class ScopeLookup {
 public:
  ScopeLookup(const ScopeIndexFacts& index, std::span<const SqlTestFact> tests);

  const ScopeResource* first_model(std::string_view name) const { return first(models_, name); }
  const ScopeResource* first_function(std::string_view name) const {
    return first(functions_, name);
  }
  const ScopeDeclaration* first_macro(std::string_view name) const { return first(macros_, name); }
  bool has_resources() const { return has_resources_; }

 private:
  template <class Record>
  static const Record* first(const std::unordered_map<std::string_view, const Record*>& map,
                             std::string_view name) {
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
  }

  std::unordered_map<std::string_view, const ScopeResource*> models_;
  std::unordered_map<std::string_view, const ScopeResource*> functions_;
  std::unordered_map<std::string_view, const ScopeDeclaration*> macros_;
  bool has_resources_ = false;
};

// The longest list of components that every list begins with; empty for no lists.
Components common_components(std::span<const Components> lists);

// The directories between the resource's ownership root and its file, when the path
// lies below the root.
std::optional<Components> relative_parent(const ScopeResource& resource);

// All directories of `path` (the root's included), when the path lies below `root`.
std::optional<Components> direct_parent_components(std::string_view path, std::string_view root);

// "tests/unit/" and the directories the lists share; none when they share none.
std::optional<std::string> direct_expected_parent(std::span<const Components> lists);

// The subjects a test's name may give: its tested resources' names, its one target model,
// or for several target models the last directory they share ("pipeline" for none).
std::vector<std::string_view> allowed_subjects(const SqlTestFact& test,
                                               const ScopeLookup& lookup);

// The directory the test should sit in, when its targets determine one.
std::optional<std::string> expected_directory(const SqlTestFact& test,
                                              const ScopeLookup& lookup,
                                              std::string_view pipeline_directory);

}  // namespace rilo::project
