/*
 * Groups the scope index's non-private declarations that have a known role into containers keyed
 * by role root, with each entry holding views into the request. Each container then passes through
 * the selected container rules in kContainerRules order, and every fault is appended to one shared
 * output vector. Containers come in byte-wise order of root name, so the fault order is stable.
 * Thresholds are read from the configuration once for the whole evaluation.
 */
#include "rilo/rules/project/declaration_containers.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "policy/text/quoted.h"
#include "rilo/config/thresholds.h"
#include "rilo/rules/project/selected_rule.h"
#include "rilo/rules/project/shared_prefix.h"
#include "rilo/rules/project/text_parts.h"

namespace rilo::project {
namespace {

// Role names with and without a leading underscore; bucket_names also reports a bucket that reuses
// one of them.
constexpr std::string_view kRoleNames[] = {"enums",  "macros",  "constants",
                                           "_enums", "_macros", "_constants"};
constexpr std::string_view kGenericBucketNames[] = {"common", "helper", "helpers", "shared",
                                                    "misc",   "util",   "utils"};

bool one_of(std::string_view text, std::span<const std::string_view> names) {
  return std::ranges::find(names, text) != names.end();
}

// For "a/b/x.y.sql" this gives "x.y". With no dot, rfind yields npos and substr keeps the whole
// name. With no slash, the whole path is the file name.
std::string_view file_stem(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return file.substr(0, file.rfind('.'));
}

ContainerEntry container_entry(const ScopeDeclaration& declaration) {
  // Aggregate order is path, bucket_path, bucket, stem, kind; the bucket fields stay empty for a
  // direct file.
  ContainerEntry entry{declaration.path, {}, {}, file_stem(declaration.path), declaration.kind};
  if (declaration.bucket_path) {
    entry.bucket_path = *declaration.bucket_path;
    // The component count of this split is the depth bucket_depth compares.
    entry.bucket = split(*declaration.bucket_path, '/');
  }
  return entry;
}

void mixed_shape(std::string_view name, std::span<const ContainerEntry> entries,
                 const RuleMetadata& rule, std::vector<Fault>& out) {
  // At most one fault per container, naming the first direct and the first grouped entry, and
  // filed under the direct file's path.
  const auto direct = std::ranges::find_if(entries, [](auto& e) { return e.bucket.empty(); });
  const auto grouped = std::ranges::find_if(entries, [](auto& e) { return !e.bucket.empty(); });
  if (direct == entries.end() || grouped == entries.end()) return;
  std::string message = "declaration role ";
  policy::append_quoted(message, name);
  message += " mixes direct file ";
  policy::append_quoted(message, direct->path);
  message += " with grouped file ";
  policy::append_quoted(message, grouped->path);
  out.push_back(path_fault(direct->path, rule.code, message,
                           "Keep every declaration file directly in this role, or move every "
                           "file into one level of meaningful concern buckets."));
}

void bucket_depth(std::string_view name, std::span<const ContainerEntry> entries,
                  uint32_t maximum, const RuleMetadata& rule, std::vector<Fault>& out) {
  for (const ContainerEntry& entry : entries) {
    // With a maximum of 1, a bucket path of one component passes and one of two components is
    // reported.
    if (entry.bucket.size() <= maximum) continue;
    const std::string depth = std::to_string(entry.bucket.size());
    std::string message = "declaration role ";
    policy::append_quoted(message, name);
    message += " has bucket depth " + depth + "; configured maximum is " +
               std::to_string(maximum);
    out.push_back(path_fault(entry.path, rule.code, message,
                             "Flatten this bucket path or set "
                             "rilo.thresholds.max_role_container_depth to at least " +
                                 depth + "."));
  }
}

void bucket_names(std::span<const ContainerEntry> entries, const RuleMetadata& rule,
                  std::vector<Fault>& out) {
  // A path that repeats a component, such as "utils/utils", is reported once for it; each distinct
  // path gets its own fault.
  std::set<std::pair<std::string_view, std::string_view>> reported;  // (path, component)
  for (const ContainerEntry& entry : entries) {
    for (const std::string_view component : entry.bucket) {
      // The match is exact and byte-wise, so "Utils" is not reported.
      if (!one_of(component, kGenericBucketNames) && !one_of(component, kRoleNames)) continue;
      if (!reported.emplace(entry.path, component).second) continue;
      std::string message = "declaration bucket ";
      policy::append_quoted(message, component);
      message += " does not name a specific concern";
      out.push_back(path_fault(entry.path, rule.code, message,
                               "Rename this bucket after the concrete concern it contains."));
    }
  }
}

uint32_t capacity_of(DeclarationKind kind, const ContainerThresholds& thresholds) {
  switch (kind) {
    case DeclarationKind::Macro:
      return thresholds.max_macro_files;
    case DeclarationKind::Enum:
      return thresholds.max_enum_files;
    case DeclarationKind::Constant:
      return thresholds.max_constant_files;
  }
  // Reached only for a kind outside the three handled above.
  return thresholds.max_macro_files;
}

// Entries grouped by a key, groups in byte-wise key order, entries in container order.
template <class KeyOf>
std::map<std::string_view, std::vector<const ContainerEntry*>> grouped_by(
    std::span<const ContainerEntry> entries, KeyOf key_of) {
  std::map<std::string_view, std::vector<const ContainerEntry*>> groups;
  // std::map keeps keys sorted, and the pointers stay valid because `entries` is not changed while
  // the groups are used.
  for (const ContainerEntry& entry : entries) groups[key_of(entry)].push_back(&entry);
  return groups;
}

// A group spans every file under its first bucket, nested buckets included.
void capacity(std::string_view name, std::span<const ContainerEntry> entries,
              const ContainerThresholds& thresholds, const RuleMetadata& rule,
              std::vector<Fault>& out) {
  // All direct entries share the empty key and form one group; bucketed entries are counted per
  // first component, nested levels included.
  const auto groups = grouped_by(entries, [](const ContainerEntry& entry) {
    return entry.bucket.empty() ? std::string_view() : entry.bucket.front();
  });
  for (const auto& [key, members] : groups) {
    // The cap comes from the first member's kind alone. For example, 11 macro files under bucket
    // "tax" against a cap of 10 give one fault, for "<root>/tax", at the first of them.
    const uint32_t maximum = capacity_of(members.front()->kind, thresholds);
    if (members.size() <= maximum) continue;
    std::string group(name);
    if (!key.empty()) group += "/" + std::string(key);
    std::string message = "declaration container ";
    policy::append_quoted(message, group);
    message += " has " + std::to_string(members.size()) + " files; configured maximum is " +
               std::to_string(maximum);
    out.push_back(path_fault(members.front()->path, rule.code, message,
                             "Group these files by a meaningful concern or increase the "
                             "declaration-kind container threshold explicitly."));
  }
}

void shared_prefixes(std::span<const ContainerEntry> entries, uint32_t minimum,
                     const RuleMetadata& rule, std::vector<Fault>& out) {
  // Grouped by the full bucket path, so "tax" and "tax/vat" are separate groups and direct files
  // form one group; prefixes are compared only within a group.
  const auto groups =
      grouped_by(entries, [](const ContainerEntry& entry) { return entry.bucket_path; });
  std::vector<PrefixItem> items;
  for (const auto& [key, members] : groups) {
    // Cleared rather than rebuilt, so one buffer serves every group.
    items.clear();
    for (const ContainerEntry* entry : members) items.push_back({entry->stem, entry->path});
    prefix_faults(rule, items, minimum, "declaration files", out);
  }
}

}  // namespace

ContainerThresholds container_thresholds(const RiloConfig& config) {
  return {configured_threshold(config, Threshold::MaxRoleContainerDepth),
          configured_threshold(config, Threshold::MinSharedContainerPrefixFiles),
          configured_threshold(config, Threshold::MaxMacroContainerFiles),
          configured_threshold(config, Threshold::MaxEnumContainerFiles),
          configured_threshold(config, Threshold::MaxConstantContainerFiles)};
}

void inspect_container(std::string_view name, std::span<const ContainerEntry> entries,
                       const SelectedRuleMap& selected, const ContainerThresholds& thresholds,
                       std::vector<Fault>& out) {
  // Binds the five codes in array order, so each rule below runs in the order of kContainerRules.
  const auto& [shape, depth, bucket_name, capacity_rule, prefix] = kContainerRules;
  if (const RuleMetadata* rule = selected_rule(selected, shape)) {
    mixed_shape(name, entries, *rule, out);
  }
  if (const RuleMetadata* rule = selected_rule(selected, depth)) {
    bucket_depth(name, entries, thresholds.max_depth, *rule, out);
  }
  if (const RuleMetadata* rule = selected_rule(selected, bucket_name)) {
    bucket_names(entries, *rule, out);
  }
  if (const RuleMetadata* rule = selected_rule(selected, capacity_rule)) {
    capacity(name, entries, thresholds, *rule, out);
  }
  // A minimum of 0 turns the prefix rule off even when it is selected.
  if (const RuleMetadata* rule = selected_rule(selected, prefix);
      rule != nullptr && thresholds.min_shared_prefix != 0) {
    shared_prefixes(entries, thresholds.min_shared_prefix, *rule, out);
  }
}

void evaluate_declaration_containers(const SelectedRuleMap& selected,
                                     const EvaluateRequest& request, std::vector<Fault>& out) {
  std::map<std::string_view, std::vector<ContainerEntry>> containers;
  for (const ScopeDeclaration& declaration : request.scope_index.declarations) {
    // Private declarations and those without a role root belong to no container.
    if (declaration.scope == ScopeKind::Private || !declaration.role_root) continue;
    if (!declaration.role || !one_of(*declaration.role, kRoleNames)) continue;
    // Entries keep the scope index order within their container.
    containers[*declaration.role_root].push_back(container_entry(declaration));
  }
  const ContainerThresholds thresholds = container_thresholds(request.config);
  for (const auto& [name, entries] : containers) {
    inspect_container(name, entries, selected, thresholds, out);
  }
}

}  // namespace rilo::project
