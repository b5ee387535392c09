// State-set simulation with the set held as the bits of one word. Only states that consume
// a character (and the final Match) get a bit; a step keeps the bits whose state accepts
// the character and replaces them by their successors, read from one table per group of
// eight bits. Building costs a few thousand word operations, so compiling stays cheap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "glob/program.h"

namespace glob {

class BitMatcher {
 public:
  static constexpr size_t kMaxStates = 64;

  // Empty when the program has more than kMaxStates consuming states (and Match).
  static std::optional<BitMatcher> build(const Program& program);

  // `program` must be the one the matcher was built from.
  bool matches(std::string_view path, const Program& program) const;

 private:
  // The union of the successor sets of the states in `states`.
  uint64_t successors(uint64_t states) const {
    uint64_t out = 0;
    while (states != 0) {
      const unsigned group = static_cast<unsigned>(__builtin_ctzll(states)) / 8;
      out |= successor_table_[group * 256 + ((states >> (group * 8)) & 0xFF)];
      states &= ~(uint64_t{0xFF} << (group * 8));
    }
    return out;
  }

  uint64_t accepting(Unit unit, const Program& program) const;

  uint64_t start_ = 0;
  uint64_t match_bit_ = 0;
  std::array<uint64_t, 128> ascii_accepting_{};
  // Program counter of each state bit, for the rare character outside ASCII.
  std::vector<uint32_t> state_pcs_;
  // For each group of eight state bits and each subset of it: the subset's successors.
  std::vector<uint64_t> successor_table_;
};

}  // namespace glob
