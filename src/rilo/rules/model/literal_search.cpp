#include "rilo/rules/model/literal_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace rilo {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Up to this many distinct literals, none longer than kShortLiteral, are looked for one
// at a time: for a handful of short literals that is quicker than building the
// automaton, and each search stays within kShortLiteral steps per byte of the text.
constexpr size_t kOneByOneLimit = 8;
constexpr size_t kShortLiteral = 64;
// Lists no longer than this are told apart by comparing them pairwise; longer ones are
// left to the automaton, whose trie merges repeats.
constexpr size_t kPairwiseLimit = 64;

// For each literal, the position of its first occurrence in the list, or nullopt when
// the list is not one to look for one literal at a time.
std::optional<std::vector<size_t>> few_distinct(std::span<const std::string_view> literals) {
  if (literals.size() > kPairwiseLimit) return std::nullopt;
  std::vector<size_t> first(literals.size());
  size_t distinct = 0;
  for (size_t i = 0; i < literals.size(); ++i) {
    first[i] = i;
    for (size_t j = 0; j < i; ++j) {
      if (literals[j] == literals[i]) {
        first[i] = j;
        break;
      }
    }
    if (literals[i].size() > kShortLiteral) return std::nullopt;
    if (first[i] == i && ++distinct > kOneByOneLimit) return std::nullopt;
  }
  return first;
}

std::vector<uint8_t> one_by_one(std::string_view text, std::span<const std::string_view> literals,
                                const std::vector<size_t>& first) {
  std::vector<uint8_t> found(literals.size(), 0);
  for (size_t i = 0; i < literals.size(); ++i) {
    const std::string_view literal = literals[i];
    found[i] = first[i] != i ? found[first[i]] : text.find(literal) != std::string_view::npos;
  }
  return found;
}

// Aho-Corasick over the literals. Each node of the trie is a prefix of some literal; its
// failure link is its longest proper suffix that is also a node, and its output link the
// nearest node on that chain where a literal ends. Nodes are numbered breadth first with
// siblings in byte order, so a node's children are one run of numbers and its edges one
// short sorted run of bytes, close in memory to its siblings'.
class Automaton {
 public:
  explicit Automaton(std::span<const std::string_view> literals) {
    build_trie(literals);
    link();
  }

  std::vector<uint8_t> search(std::string_view text) const {
    std::vector<uint8_t> reached(ends_.size(), 0);
    reached[0] = 1;  // the empty literal
    size_t left = 0;
    for (size_t node = 1; node < ends_.size(); ++node) left += ends_[node];
    uint32_t state = 0;
    for (size_t i = 0; i < text.size() && left > 0; ++i) {
      state = step(state, static_cast<unsigned char>(text[i]));
      // A literal found earlier had every literal on its output chain found with it.
      for (uint32_t node = ends_[state] ? state : output_[state];
           node != kNone && !reached[node]; node = output_[node]) {
        reached[node] = 1;
        --left;
      }
    }
    std::vector<uint8_t> found(end_node_.size());
    for (size_t i = 0; i < end_node_.size(); ++i) found[i] = reached[end_node_[i]];
    return found;
  }

 private:
  // The trie as the literals make it, children of a node linked in byte order, then
  // renumbered breadth first.
  void build_trie(std::span<const std::string_view> literals) {
    std::vector<uint32_t> order(literals.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return literals[a] < literals[b]; });
    // Inserted in sorted order, a new child always comes after its siblings, and the
    // nodes shared with the previous literal are those of its common prefix.
    struct Node {
      unsigned char byte;
      uint32_t first_child = kNone;
      uint32_t last_child = kNone;
      uint32_t next_sibling = kNone;
      bool ends = false;
    };
    std::vector<Node> nodes(1, Node{0});
    std::vector<uint32_t> path(1, 0);  // the previous literal's nodes, the root first
    std::string_view previous;
    std::vector<uint32_t> built_end(literals.size());
    for (const uint32_t index : order) {
      const std::string_view literal = literals[index];
      size_t common = 0;
      while (common < previous.size() && common < literal.size() &&
             previous[common] == literal[common]) {
        ++common;
      }
      path.resize(common + 1);
      for (size_t k = common; k < literal.size(); ++k) {
        const uint32_t parent = path.back();
        const auto child = static_cast<uint32_t>(nodes.size());
        nodes.push_back(Node{static_cast<unsigned char>(literal[k])});
        if (nodes[parent].first_child == kNone) {
          nodes[parent].first_child = child;
        } else {
          nodes[nodes[parent].last_child].next_sibling = child;
        }
        nodes[parent].last_child = child;
        path.push_back(child);
      }
      nodes[path.back()].ends = true;
      built_end[index] = path.back();
      previous = literal;
    }

    // Breadth first: node k's children become the run [child_begin_[k], child_begin_[k + 1]).
    const size_t count = nodes.size();
    std::vector<uint32_t> number(count);
    std::vector<uint32_t> queue;
    queue.reserve(count);
    queue.push_back(0);
    number[0] = 0;
    byte_.assign(count, 0);
    parent_.assign(count, 0);
    ends_.assign(count, 0);
    child_begin_.assign(count + 1, 0);
    for (size_t head = 0; head < queue.size(); ++head) {
      const uint32_t old = queue[head];
      child_begin_[head] = static_cast<uint32_t>(queue.size());
      for (uint32_t child = nodes[old].first_child; child != kNone;
           child = nodes[child].next_sibling) {
        const auto renumbered = static_cast<uint32_t>(queue.size());
        number[child] = renumbered;
        byte_[renumbered] = nodes[child].byte;
        parent_[renumbered] = static_cast<uint32_t>(head);
        ends_[renumbered] = nodes[child].ends ? 1 : 0;
        queue.push_back(child);
      }
    }
    child_begin_[count] = static_cast<uint32_t>(count);
    root_.fill(kNone);
    for (uint32_t child = child_begin_[0]; child < child_begin_[1]; ++child) {
      root_[byte_[child]] = child;
    }
    end_node_.resize(literals.size());
    for (size_t i = 0; i < literals.size(); ++i) end_node_[i] = number[built_end[i]];
  }

  uint32_t edge(uint32_t node, unsigned char byte) const {
    if (node == 0) return root_[byte];
    const auto first = byte_.begin() + child_begin_[node];
    const auto last = byte_.begin() + child_begin_[node + 1];
    const auto found = std::lower_bound(first, last, byte);
    if (found == last || *found != byte) return kNone;
    return static_cast<uint32_t>(found - byte_.begin());
  }

  // The next state after `byte`: the deepest node that is a suffix of what was read.
  uint32_t step(uint32_t state, unsigned char byte) const {
    for (;;) {
      const uint32_t next = edge(state, byte);
      if (next != kNone) return next;
      if (state == 0) return 0;
      state = failure_[state];
    }
  }

  // Failure and output links in breadth-first order: a node's links follow from those
  // of its parent's failure chain, which is shallower.
  void link() {
    const size_t count = byte_.size();
    failure_.assign(count, 0);
    output_.assign(count, kNone);
    for (uint32_t node = 1; node < count; ++node) {
      if (parent_[node] == 0) continue;  // the root's children fail to the root
      uint32_t fallback = failure_[parent_[node]];
      for (;;) {
        const uint32_t next = edge(fallback, byte_[node]);
        if (next != kNone) {
          failure_[node] = next;
          break;
        }
        if (fallback == 0) break;
        fallback = failure_[fallback];
      }
      const uint32_t suffix = failure_[node];
      output_[node] = suffix != 0 && ends_[suffix] ? suffix : output_[suffix];
    }
  }

  std::array<uint32_t, 256> root_{};
  // Per node, numbered breadth first.
  std::vector<unsigned char> byte_;  // the byte of the edge into it
  std::vector<uint32_t> parent_;
  std::vector<uint32_t> child_begin_;  // one more entry than nodes
  std::vector<uint8_t> ends_;          // a literal ends here (the root excepted)
  std::vector<uint32_t> failure_;
  std::vector<uint32_t> output_;
  // Per literal: the node where it ends.
  std::vector<uint32_t> end_node_;
};

}  // namespace

std::vector<uint8_t> occurring_literals(std::string_view text,
                                        std::span<const std::string_view> literals) {
  if (const auto first = few_distinct(literals)) return one_by_one(text, literals, *first);
  return Automaton(literals).search(text);
}

}  // namespace rilo
