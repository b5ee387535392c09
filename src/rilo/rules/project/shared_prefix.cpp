/*
 * Finds sibling names that share leading underscore tokens. Each name is split at "_" and inserted
 * into a token trie, which is then walked in post-order. Each node counts the items ending there;
 * when a node finishes, its count and first path are folded into its parent. A non-root node is
 * reported when it branches and enough items lie at or below it. For order_items and order_returns
 * with minimum 2, node order has two children and collects 2, so "order" is reported at the path
 * of order_items.
 */
#include "rilo/rules/project/shared_prefix.h"

#include <map>

#include "policy/text/quoted.h"
#include "rilo/rules/project/text_parts.h"

namespace rilo::project {
namespace {

struct TokenNode {
  std::map<std::string_view, uint32_t> children;  // token to node index, byte-wise
  size_t own_items = 0;  // items whose name ends exactly here
  // Own items first, then each child's in token order: filled in as the children finish.
  size_t collected = 0;
  std::string_view first_collected_path;
  bool has_first = false;
};

// The trie lives in one vector, so even a name of a million tokens neither recurses
// nor destroys recursively.
class TokenTrie {
 public:
  explicit TokenTrie(std::span<const PrefixItem> items) : nodes_(1) {
    for (const PrefixItem& item : items) insert(item);
  }

  std::vector<PrefixCandidate> candidates(uint32_t minimum) {
    std::vector<PrefixCandidate> found;
    struct Frame {
      uint32_t node;
      std::map<std::string_view, uint32_t>::const_iterator next;
    };
    std::vector<Frame> stack{{0, nodes_[0].children.cbegin()}};
    std::vector<std::string_view> prefix;  // tokens from the root to the top frame
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next != nodes_[top.node].children.cend()) {
        const uint32_t child = top.next->second;
        // The token leading to a child is pushed as the child is entered and popped once that
        // child finishes, so `prefix` spells the path to the node being completed.
        prefix.push_back(top.next->first);
        ++top.next;
        stack.push_back({child, nodes_[child].children.cbegin()});
        continue;
      }
      const uint32_t index = top.node;
      stack.pop_back();
      const TokenNode& node = nodes_[index];
      // A name ending here counts as one branch: order plus order_items gives node order one child
      // and one own item, so two branches.
      const size_t branches = node.children.size() + (node.own_items > 0 ? 1 : 0);
      // Nodes complete before their ancestors, so longer prefixes are reported before the shorter
      // ones that contain them.
      if (!prefix.empty() && branches >= 2 && node.collected >= minimum) {
        found.push_back({join(prefix, "_"), node.first_collected_path, node.collected});
      }
      if (stack.empty()) break;
      prefix.pop_back();
      TokenNode& parent = nodes_[stack.back().node];
      parent.collected += node.collected;
      // Own items set the first path at insertion, and children finish in token order, so the
      // first path comes from an own item if there is one, else from the first child to finish.
      if (!parent.has_first) {
        parent.first_collected_path = node.first_collected_path;
        parent.has_first = true;
      }
    }
    return found;
  }

 private:
  void insert(const PrefixItem& item) {
    uint32_t at = 0;
    size_t start = 0;
    while (true) {
      const size_t end = item.name.find('_', start);
      // When no "_" remains, end is npos and substr takes the rest of the name; "order__x" yields
      // an empty middle token.
      const std::string_view token = item.name.substr(start, end - start);
      at = child(at, token);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    TokenNode& node = nodes_[at];
    if (node.own_items++ == 0) {
      node.first_collected_path = item.path;
      node.has_first = true;
    }
    ++node.collected;
  }

  uint32_t child(uint32_t parent, std::string_view token) {
    const auto next = static_cast<uint32_t>(nodes_.size());
    const auto [entry, inserted] = nodes_[parent].children.try_emplace(token, next);
    const uint32_t index = entry->second;
    if (inserted) nodes_.emplace_back();
    return index;
  }

  std::vector<TokenNode> nodes_;
};

}  // namespace

std::vector<PrefixCandidate> collect_prefix_candidates(std::span<const PrefixItem> items,
                                                       uint32_t minimum) {
  if (items.empty()) return {};
  return TokenTrie(items).candidates(minimum);
}

void prefix_faults(const RuleMetadata& rule, std::span<const PrefixItem> items,
                   uint32_t minimum, std::string_view noun, std::vector<Fault>& out) {
  for (const PrefixCandidate& candidate : collect_prefix_candidates(items, minimum)) {
    std::string message = std::to_string(candidate.count);
    message += " sibling ";
    message += noun;
    message += " encode the implicit owner or bucket ";
    policy::append_quoted(message, candidate.prefix);
    out.push_back(path_fault(candidate.path, rule.code, message,
                             "Consolidate these siblings beneath " + candidate.prefix +
                                 "/, or rename them when the shared token prefix is not a "
                                 "real concern."));
  }
}

}  // namespace rilo::project
