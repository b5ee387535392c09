// A tree of ownership directories with the models registered at each: one per (domain,
// level) pair below the level directory, and one of the domains below "models".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rilo::project {

inline constexpr std::string_view kUnknownChildModel = "unknown child model";

struct OwnerNode {
  std::vector<std::string_view> models;  // registered directly here, in order
  std::map<std::string_view, uint32_t> children;  // name to node index, byte-wise
  uint32_t parent = 0;
  std::string_view name;  // empty for the root
  // The first of `models`, else the first child's (by name) that has one.
  std::optional<std::string_view> representative;
};

// The nodes live in one vector (the root first, every child after its parent), so a
// path of any depth neither recurses nor destroys recursively. Names and paths are
// views into texts that outlive the tree.
class OwnerTree {
 public:
  OwnerTree() : nodes_(1) {}

  // Walks from the root through `components`, creating missing children, and registers
  // `model_path` at the node reached.
  void with_path(std::span<const std::string_view> components, std::string_view model_path);

  // Fills every node's representative path; call after the last registration.
  void settle();

  const OwnerNode& node(uint32_t index) const { return nodes_[index]; }
  static constexpr uint32_t kRoot = 0;

  // The representative path of the node's children: that of the first child (by name)
  // that has one.
  std::optional<std::string_view> children_representative(uint32_t index) const;

  // The names from the root to the node, the root's own (empty) name excluded.
  std::vector<std::string_view> names_to(uint32_t index) const;

 private:
  std::vector<OwnerNode> nodes_;
};

}  // namespace rilo::project
