/*
 * Compiles a parsed glob into a flat instruction list that ends in one Match, then runs it by
 * tracking every live program counter at once. Emitter appends instructions in node order and
 * patches Split and Jump targets once the code they skip has been emitted. Class instructions
 * index a side table of copied character classes through `x`. matches decodes the path unit by
 * unit, swapping two state sets kept in one buffer.
 */
#include "glob/program.h"

#include <cstddef>

namespace glob {
namespace {

using syntax::Node;
using syntax::NodeKind;
using syntax::Sequence;

class Emitter {
 public:
  Emitter(std::vector<Instruction>& code, std::vector<syntax::CharClass>& classes,
          const Options& options)
      : code_(code), classes_(classes), options_(options) {}

  void emit_sequence(const Sequence& sequence) {
    for (const Node& node : sequence) emit_node(node);
  }

 private:
  uint32_t here() const { return static_cast<uint32_t>(code_.size()); }
  uint32_t push(Op op, uint32_t x = 0, uint32_t y = 0) {
    code_.push_back(Instruction{op, x, y});
    return here() - 1;
  }

  // With a literal separator, `?`, `*` and an unresolved `**` stop at `/`; without it they cross
  // it.
  Op any_op() const { return options_.literal_separator ? Op::AnyInPart : Op::Any; }

  // loop: split body, exit; body: <consume>; jump loop; exit:
  void emit_loop(Op consume) {
    // Example from pc 5: Split 5 goes to 6 or 8, 6 consumes, Jump 7 returns to 5, and 8 is the
    // exit, so the body runs zero or more times.
    const uint32_t loop = push(Op::Split);
    push(consume);
    push(Op::Jump, loop);
    code_[loop].x = loop + 1;
    code_[loop].y = here();
  }

  void emit_node(const Node& node) {
    switch (node.kind) {
      case NodeKind::Literal:
        push(Op::Unit, node.unit);
        break;
      case NodeKind::AnyUnit:
        push(any_op());
        break;
      case NodeKind::Star:
      case NodeKind::DoubleStar:
        emit_loop(any_op());
        break;
      case NodeKind::AnyRest:
        // Always Any, so a trailing whole-part `**` crosses `/` even with a literal separator.
        emit_loop(Op::Any);
        break;
      case NodeKind::AnyDirectories:
        emit_any_directories();
        break;
      case NodeKind::Class:
        classes_.push_back(node.char_class);
        push(Op::Class, static_cast<uint32_t>(classes_.size() - 1));
        break;
      case NodeKind::Alternation:
        emit_alternation(node.alternatives);
        break;
    }
  }

  // Nothing at all, or any text (`/` included) followed by `/`.
  void emit_any_directories() {
    // The Split picks between skipping to the end and a loop of Any followed by `/`; with the
    // Split at s the loop fills s+1..s+3, the `/` sits at s+4 and y becomes s+5.
    const uint32_t skip = push(Op::Split);
    code_[skip].x = skip + 1;
    emit_loop(Op::Any);
    push(Op::Unit, kSlash);
    code_[skip].y = here();
  }

  // split a1, next; next: split a2, ...; each alternative ends with a jump past the group.
  void emit_alternation(const std::vector<Sequence>& alternatives) {
    // Example {a,b,c} from pc 0: Split(1,3), a, Jump; Split(4,6), b, Jump; c; both Jumps are
    // patched to 7. The last alternative needs no Split or Jump, so a lone alternative is its
    // plain sequence.
    std::vector<uint32_t> exits;
    for (size_t i = 0; i < alternatives.size(); ++i) {
      const bool last = i + 1 == alternatives.size();
      const uint32_t split = last ? 0 : push(Op::Split);
      if (!last) code_[split].x = here();
      emit_sequence(alternatives[i]);
      if (!last) {
        exits.push_back(push(Op::Jump));
        code_[split].y = here();
      }
    }
    for (uint32_t exit : exits) code_[exit].x = here();
  }

  std::vector<Instruction>& code_;
  std::vector<syntax::CharClass>& classes_;
  const Options& options_;
};

// A set of program counters with O(1) insert, lookup and clear. The whole state lives in
// caller-provided storage so one allocation serves a whole match.
class StateSet {
 public:
  StateSet(uint32_t* sparse, uint32_t* dense) : sparse_(sparse), dense_(dense) {}

  bool contains(uint32_t pc) const {
    // sparse_ may hold stale slots; a pc counts only if its slot is below size_ and dense_ points
    // back at it, which lets clear() just reset size_.
    const uint32_t slot = sparse_[pc];
    return slot < size_ && dense_[slot] == pc;
  }
  void insert(uint32_t pc) {
    sparse_[pc] = size_;
    dense_[size_++] = pc;
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  const uint32_t* begin() const { return dense_; }
  const uint32_t* end() const { return dense_ + size_; }

 private:
  uint32_t* sparse_;
  uint32_t* dense_;
  uint32_t size_ = 0;
};

// Adds `start` and every state reachable from it without consuming input.
void add_closure(const std::vector<Instruction>& code, StateSet& set, uint32_t* stack,
                 uint32_t start) {
  size_t depth = 0;
  stack[depth++] = start;
  while (depth > 0) {
    const uint32_t pc = stack[--depth];
    // Each pc is expanded once per set, so the Jump back in a loop ends here; consuming and Match
    // instructions are kept but not followed.
    if (set.contains(pc)) continue;
    set.insert(pc);
    const Instruction& instruction = code[pc];
    if (instruction.op == Op::Split) {
      stack[depth++] = instruction.y;
      stack[depth++] = instruction.x;
    } else if (instruction.op == Op::Jump) {
      stack[depth++] = instruction.x;
    }
  }
}

}  // namespace

Program::Program(const Sequence& sequence, const Options& options)
    : literal_separator_(options.literal_separator) {
  Emitter(code_, classes_, options).emit_sequence(sequence);
  code_.push_back(Instruction{Op::Match});
}

bool Program::consumes(const Instruction& instruction, Unit unit) const {
  switch (instruction.op) {
    case Op::Unit:
      return unit == instruction.x;
    case Op::Any:
      return true;
    case Op::AnyInPart:
      return unit != kSlash;
    case Op::Class:
      // A literal separator keeps `/` out of every class, negated ones included.
      return !(literal_separator_ && unit == kSlash) && classes_[instruction.x].contains(unit);
    default:
      return false;
  }
}

bool Program::matches(std::string_view path) const {
  if (code_.empty()) return false;
  const size_t size = code_.size();
  // Each state is inserted at most once per step and pushes at most two successors, so
  // the closure stack never holds more than 2 * size + 1 entries.
  std::vector<uint32_t> storage(size * 6 + 1, 0);
  // current takes sparse [0,size) and dense [size,2size), next the two blocks after, and the
  // closure stack starts at 4size with 2size+1 slots.
  StateSet current(storage.data(), storage.data() + size);
  StateSet next(storage.data() + 2 * size, storage.data() + 3 * size);
  uint32_t* stack = storage.data() + 4 * size;

  add_closure(code_, current, stack, 0);
  size_t offset = 0;
  while (offset < path.size()) {
    const DecodedUnit decoded = decode_unit(path, offset);
    offset += decoded.length;
    next.clear();
    for (const uint32_t pc : current) {
      // A state that consumes the unit moves on to pc + 1; Split, Jump and Match never consume.
      if (consumes(code_[pc], decoded.unit)) add_closure(code_, next, stack, pc + 1);
    }
    // With no state left, no later unit can bring a match back.
    if (next.empty()) return false;
    std::swap(current, next);
  }
  return current.contains(static_cast<uint32_t>(size - 1));
}

}  // namespace glob
