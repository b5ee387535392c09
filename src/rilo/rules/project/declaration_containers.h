// The declaration role containers: macro, enum and constant files filed under a role
// root, directly or in concern buckets. Judged at the end of the domain layout pass.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "rilo/catalogue/rule_registry.h"
#include "rilo/catalogue/selection.h"
#include "rilo/records/fault.h"
#include "rilo/records/request.h"

namespace rilo::project {

// The container rules, in the order they judge a container.
inline constexpr RuleCode kContainerRules[] = {
    rule_code("declaration-container-shape"),    rule_code("declaration-container-depth"),
    rule_code("declaration-bucket-name"),        rule_code("declaration-container-capacity"),
    rule_code("declaration-container-prefix"),
};

// One declaration in a container; views into the request.
struct ContainerEntry {
  std::string_view path;
  std::string_view bucket_path;  // empty for a direct entry
  std::vector<std::string_view> bucket;  // empty when the declaration has no bucket_path
  std::string_view stem;  // the file name up to its last "."
  DeclarationKind kind = DeclarationKind::Macro;
};

struct ContainerThresholds {
  uint32_t max_depth = 1;
  uint32_t min_shared_prefix = 2;
  uint32_t max_macro_files = 10;
  uint32_t max_enum_files = 10;
  uint32_t max_constant_files = 10;
};

ContainerThresholds container_thresholds(const RiloConfig& config);

// The container rules over one container, in the order of kContainerRules.
void inspect_container(std::string_view name, std::span<const ContainerEntry> entries,
                       const SelectedRuleMap& selected, const ContainerThresholds& thresholds,
                       std::vector<Fault>& out);

// Every container of the scope index's declarations, by name (byte-wise).
void evaluate_declaration_containers(const SelectedRuleMap& selected,
                                     const EvaluateRequest& request, std::vector<Fault>& out);

}  // namespace rilo::project
