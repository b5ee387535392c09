/*
 * Judges where each model sits under models/ and how its ownership directories are arranged, then
 * appends the declaration container faults. evaluate_project turns the selected rules and
 * thresholds into LayoutRules. place_models then walks the request's models in order, reporting
 * placement and depth faults. Only when an owner rule runs does it also register each resolved
 * model in the domain tree and in the owner tree of its (domain, level) pair. Registration must
 * finish before any tree is settled, and settling must come before inspection, which reads the
 * representative paths that settling fills.
 */
#include "rilo/rules/project/domain_layout.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "policy/text/quoted.h"
#include "rilo/config/thresholds.h"
#include "rilo/rules/project/declaration_containers.h"
#include "rilo/rules/project/model_placement.h"
#include "rilo/rules/project/owner_inspection.h"
#include "rilo/rules/project/owner_tree.h"
#include "rilo/rules/project/selected_rule.h"
#include "rilo/rules/project/text_parts.h"

namespace rilo::domain_layout {
namespace {

using project::OwnerTree;

// A null rule pointer means that rule is not selected; layout_rules reads max_depth and the owner
// thresholds from the configuration.
struct LayoutRules {
  const RuleMetadata* placement = nullptr;
  const RuleMetadata* depth = nullptr;
  project::OwnerRules owners;
  uint32_t max_depth = 1;
};

// The trees every resolved model is registered in.
struct Ownership {
  OwnerTree domains;  // below "models", by domain components
  // std::map keeps the owner trees sorted byte-wise by (domain, level), which fixes the order of
  // their faults; the keys are views into the model paths and the configuration.
  std::map<std::pair<std::string_view, std::string_view>, OwnerTree> owners;  // (domain, level)
};

void unresolved_fault(const Model& model, const RuleMetadata& rule, const LayoutConfig& layout,
                      std::vector<Fault>& out) {
  out.push_back(path_fault(model.relative_path, rule.code,
                           "model does not resolve beneath a configured domain root and level",
                           "Move this model beneath one of the configured levels: " +
                               project::join(layout.levels, ", ") + "."));
}

void ambiguous_fault(const Model& model, const RuleMetadata& rule,
                     const std::vector<std::string>& labels, std::vector<Fault>& out) {
  out.push_back(path_fault(model.relative_path, rule.code,
                           "model has ambiguous domain-root and level candidates: " +
                               project::join(labels, ", "),
                           "Set rilo.layout.domain_roots to the intended normalized roots."));
}

void depth_fault(const Model& model, const project::ResolvedModelPath& resolved,
                 uint32_t maximum, const RuleMetadata& rule, std::vector<Fault>& out) {
  // The depth is the number of owner directories below the level. Resolving
  // models/sales/mart/orders/daily/x.sql as domain sales, level mart gives owners orders and
  // daily, so depth 2; with a maximum of 1, the hint asks for at least 2.
  const std::string depth = std::to_string(resolved.owners.size());
  std::string message = "domain ";
  policy::append_quoted(message, resolved.domain);
  message += " level ";
  policy::append_quoted(message, resolved.level);
  message += " has ownership depth " + depth + "; configured maximum is " +
             std::to_string(maximum);
  out.push_back(path_fault(
      model.relative_path, rule.code, message,
      "Flatten this path beneath " + std::string(resolved.domain) + "/" +
          std::string(resolved.level) +
          ", promote part of it into the domain root, or set "
          "rilo.thresholds.max_subdomain_depth to at least " +
          depth + "."));
}

// Step one: each model in request order is placed, judged, and registered when resolved.
void place_models(const EvaluateRequest& request, const LayoutRules& rules,
                  Ownership* ownership, std::vector<Fault>& out) {
  const project::LayoutPaths layout = project::layout_paths(request.config.layout);
  for (const Model& model : request.models) {
    project::ModelPlacement placement = project::resolve_model_path(model.relative_path, layout);
    switch (placement.outcome) {
      case project::PlacementOutcome::Unresolved:
        if (rules.placement) {
          unresolved_fault(model, *rules.placement, request.config.layout, out);
        }
        // Unresolved and ambiguous models skip the depth check and are never registered in a tree,
        // whether or not the placement rule is selected.
        continue;
      case project::PlacementOutcome::Ambiguous:
        if (rules.placement) {
          ambiguous_fault(model, *rules.placement, placement.candidate_labels, out);
        }
        continue;
      case project::PlacementOutcome::Resolved:
        break;
    }
    const project::ResolvedModelPath& resolved = placement.resolved;
    if (rules.depth && resolved.owners.size() > rules.max_depth) {
      depth_fault(model, resolved, rules.max_depth, *rules.depth, out);
    }
    // A null tree set means no owner rule runs, so registration is skipped while the placement and
    // depth faults above still apply.
    if (ownership == nullptr) continue;
    // A domain may span several components, so sales/emea becomes the path sales then emea in the
    // domain tree.
    ownership->domains.with_path(project::split(resolved.domain, '/'), model.relative_path);
    ownership->owners[{resolved.domain, resolved.level}].with_path(resolved.owners,
                                                                   model.relative_path);
  }
}

LayoutRules layout_rules(const SelectedRuleMap& selected, const RiloConfig& config) {
  using project::selected_rule;
  // The binding follows the order of kRules: placement, mixed owner, depth, shared prefix.
  const auto& [placement, mixed_owner, depth, shared_prefix] = kRules;
  LayoutRules rules;
  rules.placement = selected_rule(selected, placement);
  rules.depth = selected_rule(selected, depth);
  rules.max_depth = configured_threshold(config, Threshold::MaxSubdomainDepth);
  rules.owners.mixed_owner = selected_rule(selected, mixed_owner);
  rules.owners.min_shared_prefix =
      configured_threshold(config, Threshold::MinSharedOwnerPrefixDirectories);
  // A minimum shared prefix of 0 turns the shared-prefix rule off even when it is selected.
  if (rules.owners.min_shared_prefix != 0) {
    rules.owners.shared_prefix = selected_rule(selected, shared_prefix);
  }
  return rules;
}

}  // namespace

std::vector<Fault> evaluate_project(const SelectedRuleMap& selected,
                                    const EvaluateRequest& request) {
  std::vector<Fault> faults;
  const LayoutRules rules = layout_rules(selected, request.config);
  // The trees serve only the owner rules; without them nothing is registered.
  const bool inspect_owners = rules.owners.mixed_owner || rules.owners.shared_prefix;
  Ownership ownership;
  place_models(request, rules, inspect_owners ? &ownership : nullptr, faults);
  if (inspect_owners) {
    // Each owner tree is settled just before it is inspected, in (domain, level) key order.
    for (auto& [key, tree] : ownership.owners) {
      tree.settle();
      project::inspect_owner(tree, key.first, key.second, rules.owners, faults);
    }
    if (rules.owners.shared_prefix) {
      ownership.domains.settle();
      project::inspect_prefix_owners(ownership.domains, *rules.owners.shared_prefix,
                                     rules.owners.min_shared_prefix, faults);
    }
  }
  // Declaration containers are judged whatever the layout rules are, and always after them.
  project::evaluate_declaration_containers(selected, request, faults);
  return faults;
}

}  // namespace rilo::domain_layout
