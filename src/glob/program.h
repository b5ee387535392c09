// A glob compiled to a Thompson automaton, run by simulating all states at once: the work
// is bounded by (path length) x (program size) for every pattern, so no glob can make
// matching blow up the way backtracking does on `*a*a*a*b` or nested alternations.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "glob/options.h"
#include "glob/syntax.h"

namespace glob {

enum class Op : uint8_t {
  Unit,       // consume `x`
  Any,        // consume any unit
  AnyInPart,  // consume any unit but `/`
  Class,      // consume a unit of classes[x] (never `/` with a literal separator)
  Split,      // continue at `x` and at `y`
  Jump,       // continue at `x`
  Match,
};

struct Instruction {
  Op op = Op::Match;
  uint32_t x = 0;
  uint32_t y = 0;
};

class Program {
 public:
  Program() = default;
  Program(const syntax::Sequence& sequence, const Options& options);

  // True when the automaton accepts the whole of `path`.
  bool matches(std::string_view path) const;

  bool consumes(const Instruction& instruction, Unit unit) const;
  const std::vector<Instruction>& code() const { return code_; }
  // The program counter of the one Match instruction.
  uint32_t match_pc() const { return static_cast<uint32_t>(code_.size() - 1); }

 private:

  std::vector<Instruction> code_;
  std::vector<syntax::CharClass> classes_;
  bool literal_separator_ = false;
};

}  // namespace glob
