#include "rilo/rules/model/literal_search.h"

#include <string.h>

#include <array>
#include <cstddef>

namespace rilo {
namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Up to this many literals are looked for one at a time: memmem is linear in the text
// for each, and for a handful of literals quicker than building the automaton.
constexpr size_t kOneByOneLimit = 8;

std::vector<uint8_t> one_by_one(std::string_view text, std::span<const std::string_view> literals) {
  std::vector<uint8_t> found(literals.size(), 0);
  for (size_t i = 0; i < literals.size(); ++i) {
    const std::string_view literal = literals[i];
    found[i] = literal.empty() ||
               ::memmem(text.data(), text.size(), literal.data(), literal.size()) != nullptr;
  }
  return found;
}

// The trie's edges below the root, keyed by (node, byte), in one open-addressed table
// sized for every edge the literals can make.
class EdgeTable {
 public:
  explicit EdgeTable(size_t most_edges) {
    size_t capacity = 16;
    while (capacity < 2 * most_edges) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
  }

  uint32_t find(uint32_t node, unsigned char byte) const {
    const uint64_t key = key_of(node, byte);
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return slots_[i].child;
      if (slots_[i].key == 0) return kNone;
    }
  }

  // `node` has no edge for `byte` yet.
  void insert(uint32_t node, unsigned char byte, uint32_t child) {
    const uint64_t key = key_of(node, byte);
    size_t i = slot_of(key);
    while (slots_[i].key != 0) i = (i + 1) & mask_;
    slots_[i] = Slot{key, child};
  }

 private:
  struct Slot {
    uint64_t key = 0;  // 0: empty
    uint32_t child = kNone;
  };

  static uint64_t key_of(uint32_t node, unsigned char byte) {
    return ((uint64_t{node} << 8) | byte) + 1;
  }
  size_t slot_of(uint64_t key) const {
    uint64_t mixed = key * 0x9E3779B97F4A7C15ULL;
    mixed ^= mixed >> 29;
    return static_cast<size_t>(mixed) & mask_;
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

// Aho-Corasick over the literals. Each node of the trie is a prefix of some literal; its
// failure link is its longest proper suffix that is also a node, and its output link the
// nearest node on that chain where a literal ends.
class Automaton {
 public:
  explicit Automaton(std::span<const std::string_view> literals)
      : edges_(total_length(literals)) {
    root_.fill(kNone);
    add_node(0, 0, 0);  // the root
    end_node_.reserve(literals.size());
    for (std::string_view literal : literals) end_node_.push_back(add_literal(literal));
    link();
  }

  std::vector<uint8_t> search(std::string_view text) {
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
  static size_t total_length(std::span<const std::string_view> literals) {
    size_t total = 0;
    for (std::string_view literal : literals) total += literal.size();
    return total;
  }

  uint32_t add_node(uint32_t parent, unsigned char byte, uint32_t depth) {
    parent_.push_back(parent);
    byte_.push_back(byte);
    depth_.push_back(depth);
    ends_.push_back(0);
    return static_cast<uint32_t>(parent_.size() - 1);
  }

  uint32_t edge(uint32_t node, unsigned char byte) const {
    return node == 0 ? root_[byte] : edges_.find(node, byte);
  }

  uint32_t add_literal(std::string_view literal) {
    uint32_t node = 0;
    for (const char c : literal) {
      const auto byte = static_cast<unsigned char>(c);
      uint32_t next = edge(node, byte);
      if (next == kNone) {
        next = add_node(node, byte, depth_[node] + 1);
        if (node == 0) {
          root_[byte] = next;
        } else {
          edges_.insert(node, byte, next);
        }
      }
      node = next;
    }
    if (node != 0) ends_[node] = 1;
    return node;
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

  // Failure and output links, shallower nodes first: a node's links follow from those
  // of its parent's failure chain.
  void link() {
    const size_t count = parent_.size();
    std::vector<uint32_t> by_depth(count);
    std::vector<size_t> starts(count + 1, 0);
    for (size_t node = 0; node < count; ++node) ++starts[depth_[node] + 1];
    for (size_t d = 1; d <= count; ++d) starts[d] += starts[d - 1];
    for (size_t node = 0; node < count; ++node) {
      by_depth[starts[depth_[node]]++] = static_cast<uint32_t>(node);
    }
    failure_.assign(count, 0);
    output_.assign(count, kNone);
    for (const uint32_t node : by_depth) {
      if (depth_[node] < 2) continue;  // the root and its children fail to the root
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
  EdgeTable edges_;
  // Per node.
  std::vector<uint32_t> parent_;
  std::vector<unsigned char> byte_;
  std::vector<uint32_t> depth_;
  std::vector<uint8_t> ends_;  // a literal ends here (the root excepted)
  std::vector<uint32_t> failure_;
  std::vector<uint32_t> output_;
  // Per literal: the node where it ends.
  std::vector<uint32_t> end_node_;
};

}  // namespace

std::vector<uint8_t> occurring_literals(std::string_view text,
                                        std::span<const std::string_view> literals) {
  if (literals.size() <= kOneByOneLimit) return one_by_one(text, literals);
  return Automaton(literals).search(text);
}

}  // namespace rilo
