/*
 * Turns a glob Program into a bit-parallel matcher. Each consuming instruction and the Match get
 * one bit of a word. build precomputes the start set, ASCII accept masks and successor tables from
 * closures over Split and Jump. matches steps one character at a time and falls back to the
 * Program for characters outside ASCII.
 */
#include "glob/bit_matcher.h"

namespace glob {
namespace {

// Marks a program counter that owns no state bit.
constexpr uint32_t kNoBit = UINT32_MAX;

uint64_t bit(uint32_t index) { return uint64_t{1} << index; }

bool is_consuming(Op op) {
  return op == Op::Unit || op == Op::Any || op == Op::AnyInPart || op == Op::Class;
}

// The state bits reachable from `start` without consuming input.
class ClosureFinder {
 public:
  ClosureFinder(const std::vector<Instruction>& code, const std::vector<uint32_t>& bit_of_pc)
      : code_(code), bit_of_pc_(bit_of_pc), seen_(code.size(), 0), stack_(2 * code.size() + 1) {}

  // Depth-first walk. Bumping the generation invalidates every seen_ mark at once, so seen_ need
  // not be cleared between calls. Each counter is expanded once per call and pushes at most two
  // entries, so the stack's 2n+1 slots never overflow.
  uint64_t closure(uint32_t start) {
    ++generation_;
    uint64_t states = 0;
    size_t depth = 0;
    stack_[depth++] = start;
    while (depth > 0) {
      const uint32_t pc = stack_[--depth];
      if (seen_[pc] == generation_) continue;
      seen_[pc] = generation_;
      const Instruction& instruction = code_[pc];
      if (instruction.op == Op::Split) {
        stack_[depth++] = instruction.y;
        stack_[depth++] = instruction.x;
      } else if (instruction.op == Op::Jump) {
        stack_[depth++] = instruction.x;
      } else {
        states |= bit(bit_of_pc_[pc]);
      }
    }
    return states;
  }

 private:
  const std::vector<Instruction>& code_;
  const std::vector<uint32_t>& bit_of_pc_;
  std::vector<uint32_t> seen_;
  std::vector<uint32_t> stack_;
  uint32_t generation_ = 0;
};

}  // namespace

std::optional<BitMatcher> BitMatcher::build(const Program& program) {
  const auto& code = program.code();
  BitMatcher matcher;
  std::vector<uint32_t> bit_of_pc(code.size(), kNoBit);
  for (uint32_t pc = 0; pc < code.size(); ++pc) {
    if (!is_consuming(code[pc].op) && code[pc].op != Op::Match) continue;
    // A 65th state is refused; exactly 64 still fit.
    if (matcher.state_pcs_.size() == kMaxStates) return std::nullopt;
    bit_of_pc[pc] = static_cast<uint32_t>(matcher.state_pcs_.size());
    matcher.state_pcs_.push_back(pc);
  }

  ClosureFinder finder(code, bit_of_pc);
  const auto count = static_cast<uint32_t>(matcher.state_pcs_.size());
  std::vector<uint64_t> follow(count, 0);
  for (uint32_t index = 0; index < count; ++index) {
    const uint32_t pc = matcher.state_pcs_[index];
    if (code[pc].op == Op::Match) continue;
    // The states reachable once this instruction has consumed its character.
    follow[index] = finder.closure(pc + 1);
    if (code[pc].op == Op::Unit) {
      // A Unit accepts only its own value, and one outside ASCII sets no mask bit here.
      if (code[pc].x < 128) matcher.ascii_accepting_[code[pc].x] |= bit(index);
      continue;
    }
    for (Unit byte = 0; byte < 128; ++byte) {
      if (program.consumes(code[pc], byte)) matcher.ascii_accepting_[byte] |= bit(index);
    }
  }

  const uint32_t groups = (count + 7) / 8;
  matcher.successor_table_.assign(size_t{groups} * 256, 0);
  for (uint32_t group = 0; group < groups; ++group) {
    uint64_t* table = &matcher.successor_table_[size_t{group} * 256];
    for (uint32_t subset = 1; subset < 256; ++subset) {
      const uint32_t index = group * 8 + static_cast<uint32_t>(__builtin_ctz(subset));
      // Each subset extends the one without its lowest bit: for subset 6 (bits 1 and 2), table[6]
      // = table[4] | follow[group*8+1]. Bits past count in the last group add nothing.
      table[subset] = table[subset & (subset - 1)] | (index < count ? follow[index] : 0);
    }
  }
  matcher.start_ = finder.closure(0);
  matcher.match_bit_ = bit(bit_of_pc[program.match_pc()]);
  return matcher;
}

uint64_t BitMatcher::accepting(Unit unit, const Program& program) const {
  uint64_t states = 0;
  for (uint32_t index = 0; index < state_pcs_.size(); ++index) {
    if (program.consumes(program.code()[state_pcs_[index]], unit)) states |= bit(index);
  }
  return states;
}

bool BitMatcher::matches(std::string_view path, const Program& program) const {
  uint64_t states = start_;
  size_t offset = 0;
  while (offset < path.size()) {
    const auto byte = static_cast<unsigned char>(path[offset]);
    uint64_t accepted = 0;
    if (byte < 0x80) {
      accepted = ascii_accepting_[byte];
      ++offset;
    } else {
      const DecodedUnit decoded = decode_multibyte_unit(path, offset);
      offset += decoded.length;
      accepted = accepting(decoded.unit, program);
    }
    // Keep only the states that accept this character; an empty set cannot recover, so the path
    // fails early.
    states &= accepted;
    if (states == 0) return false;
    states = successors(states);
  }
  return (states & match_bit_) != 0;
}

}  // namespace glob
