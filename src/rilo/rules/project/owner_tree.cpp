/*
 * Nodes are appended to one vector as paths first reach them, so a child's index is always greater
 * than its parent's. settle relies on this to fill representatives in a single backward pass, and
 * names_to climbs parent indices back to the root.
 */
#include "rilo/rules/project/owner_tree.h"

#include <algorithm>

namespace rilo::project {

void OwnerTree::with_path(std::span<const std::string_view> components,
                          std::string_view model_path) {
  uint32_t at = kRoot;
  for (const std::string_view name : components) {
    const auto next = static_cast<uint32_t>(nodes_.size());
    const auto [entry, inserted] = nodes_[at].children.try_emplace(name, next);
    // The index is read before emplace_back, which may reallocate nodes_ and invalidate `entry`.
    const uint32_t child = entry->second;
    if (inserted) {
      nodes_.emplace_back();
      nodes_.back().parent = at;
      nodes_.back().name = name;
    }
    at = child;
  }
  // An empty component list registers the model at the root.
  nodes_[at].models.push_back(model_path);
}

std::optional<std::string_view> OwnerTree::children_representative(uint32_t index) const {
  for (const auto& [name, child] : nodes_[index].children) {
    if (nodes_[child].representative) return nodes_[child].representative;
  }
  return std::nullopt;
}

void OwnerTree::settle() {
  // Children come after their parents, so walking backwards meets every child first.
  for (size_t i = nodes_.size(); i-- > 0;) {
    OwnerNode& node = nodes_[i];
    node.representative = node.models.empty()
                              ? children_representative(static_cast<uint32_t>(i))
                              : std::optional<std::string_view>(node.models.front());
  }
}

std::vector<std::string_view> OwnerTree::names_to(uint32_t index) const {
  std::vector<std::string_view> names;
  // Climbing stops on reaching index 0, the root, whose empty name is left out.
  for (uint32_t at = index; at != kRoot; at = nodes_[at].parent) names.push_back(nodes_[at].name);
  std::ranges::reverse(names);
  return names;
}

}  // namespace rilo::project
