/*
 * Applies the owner-directory rules to settled ownership trees. inspect_owner walks one owner tree
 * depth-first with an explicit stack, visiting a node before its children and the children in name
 * order. At each node it checks whether models are mixed with child owners and whether the
 * children's names share prefixes, each only when its rule runs. inspect_prefix_owners walks the
 * domain tree in post-order and checks only shared prefixes. Both take fault paths from the
 * representatives filled by OwnerTree::settle, so they must run after it.
 */
#include "rilo/rules/project/owner_inspection.h"

#include <string>

#include "policy/text/quoted.h"
#include "rilo/rules/project/shared_prefix.h"

namespace rilo::project {
namespace {

constexpr std::string_view kOwnerNoun = "owner directories";
constexpr std::string_view kDomainNoun = "domain directories";

// Each child that has a representative path, as (name, path), in name order.
std::vector<PrefixItem> child_items(const OwnerTree& tree, uint32_t index) {
  std::vector<PrefixItem> items;
  for (const auto& [name, child] : tree.node(index).children) {
    // Each child is compared by its name and reported at its representative, the first model found
    // in or below it.
    if (const auto& path = tree.node(child).representative) items.push_back({name, *path});
  }
  return items;
}

// "sales/mart" for the root, "sales/mart/orders/daily" below it.
std::string owner_label(const OwnerTree& tree, uint32_t index, std::string_view domain,
                        std::string_view level) {
  std::string label(domain);
  label += '/';
  label += level;
  for (const std::string_view name : tree.names_to(index)) {
    label += '/';
    label += name;
  }
  return label;
}

void mixed_owner_fault(const OwnerTree& tree, uint32_t index, std::string_view domain,
                       std::string_view level, const RuleMetadata& rule,
                       std::vector<Fault>& out) {
  const OwnerNode& node = tree.node(index);
  // The caller reaches this only when the node has models, so front() is the first one registered
  // in request order.
  const std::string_view direct = node.models.front();
  std::string message = "owner ";
  policy::append_quoted(message, owner_label(tree, index, domain, level));
  message += " mixes direct model ";
  policy::append_quoted(message, direct);
  message += " with child-owned model ";
  policy::append_quoted(message, tree.children_representative(index).value_or(kUnknownChildModel));
  out.push_back(path_fault(direct, rule.code, message,
                           "Keep this owner as a leaf and flatten its child models, or move "
                           "every direct model into a meaningfully named child owner."));
}

}  // namespace

void inspect_owner(const OwnerTree& tree, std::string_view domain, std::string_view level,
                   const OwnerRules& rules, std::vector<Fault>& out) {
  std::vector<uint32_t> pending{OwnerTree::kRoot};
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    const OwnerNode& node = tree.node(index);
    // A node holding models and child owners at once is mixed; the root of an owner tree counts
    // too, since it holds models placed directly at the level.
    if (rules.mixed_owner != nullptr && !node.models.empty() && !node.children.empty()) {
      mixed_owner_fault(tree, index, domain, level, *rules.mixed_owner, out);
    }
    if (rules.shared_prefix != nullptr) {
      prefix_faults(*rules.shared_prefix, child_items(tree, index), rules.min_shared_prefix,
                    kOwnerNoun, out);
    }
    // Reversed onto the stack, so the children come off it in name order.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      pending.push_back(child->second);
    }
  }
}

void inspect_prefix_owners(const OwnerTree& tree, const RuleMetadata& rule, uint32_t minimum,
                           std::vector<Fault>& out) {
  struct Frame {
    uint32_t node;
    std::map<std::string_view, uint32_t>::const_iterator next;
  };
  std::vector<Frame> stack{{OwnerTree::kRoot, tree.node(OwnerTree::kRoot).children.cbegin()}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    // While the node has unvisited children, the walk descends into the next one; the node itself
    // is checked only once all of them are done, giving post-order.
    if (top.next != tree.node(top.node).children.cend()) {
      const uint32_t child = top.next->second;
      ++top.next;
      stack.push_back({child, tree.node(child).children.cbegin()});
      continue;
    }
    const uint32_t index = top.node;
    stack.pop_back();
    // The root is checked too, so the top-level domains are compared as siblings.
    prefix_faults(rule, child_items(tree, index), minimum, kDomainNoun, out);
  }
}

}  // namespace rilo::project
