#include "glob/syntax.h"

#include <string>
#include <utility>

#include "base/pass_error.h"

namespace glob::syntax {
namespace {

Node node_of(NodeKind kind, Unit unit = 0) {
  Node node;
  node.kind = kind;
  node.unit = unit;
  return node;
}

class Parser {
 public:
  Parser(std::string_view pattern, const Options& options) : pattern_(pattern), options_(options) {}

  std::expected<Sequence, Error> parse_all() {
    ASSIGN_OR_RETURN(auto sequence, parse_sequence(0));
    if (pos_ < pattern_.size()) return fail(ErrorKind::UnmatchedCloseBrace, pos_);
    return sequence;
  }

 private:
  std::unexpected<Error> fail(ErrorKind kind, size_t offset) const {
    return std::unexpected(Error{std::string(pattern_), kind, offset});
  }

  bool at_end() const { return pos_ >= pattern_.size(); }
  char peek() const { return pattern_[pos_]; }

  // Reads one unit as written, honouring `\` when escapes are on.
  std::expected<Unit, Error> read_unit() {
    if (options_.backslash_escape && peek() == '\\') {
      const size_t escape_at = pos_++;
      if (at_end()) return fail(ErrorKind::DanglingEscape, escape_at);
    }
    const DecodedUnit decoded = decode_unit(pattern_, pos_);
    pos_ += decoded.length;
    return decoded.unit;
  }

  // Stops before a `,` or `}` that belongs to an enclosing alternation.
  std::expected<Sequence, Error> parse_sequence(size_t depth) {
    Sequence sequence;
    while (!at_end()) {
      const char c = peek();
      if (depth > 0 && (c == ',' || c == '}')) break;
      if (c == '}') return fail(ErrorKind::UnmatchedCloseBrace, pos_);
      ASSIGN_OR_RETURN(auto node, parse_node(depth));
      sequence.push_back(std::move(node));
    }
    return sequence;
  }

  std::expected<Node, Error> parse_node(size_t depth) {
    switch (peek()) {
      case '*':
        return parse_stars();
      case '?':
        ++pos_;
        return node_of(NodeKind::AnyUnit);
      case '[':
        return parse_class();
      case '{':
        return parse_alternation(depth);
      default: {
        ASSIGN_OR_RETURN(auto unit, read_unit());
        return node_of(NodeKind::Literal, unit);
      }
    }
  }

  // Exactly two stars may form a globstar; a longer run is just a star.
  std::expected<Node, Error> parse_stars() {
    size_t count = 0;
    while (!at_end() && peek() == '*') {
      ++pos_;
      ++count;
    }
    return node_of(count == 2 ? NodeKind::DoubleStar : NodeKind::Star);
  }

  std::expected<Node, Error> parse_alternation(size_t depth) {
    const size_t open_at = pos_++;
    if (depth + 1 > kMaxAlternationDepth) return fail(ErrorKind::NestingTooDeep, open_at);
    Node node = node_of(NodeKind::Alternation);
    while (true) {
      ASSIGN_OR_RETURN(auto alternative, parse_sequence(depth + 1));
      if (!alternative.empty()) node.alternatives.push_back(std::move(alternative));
      if (at_end()) return fail(ErrorKind::UnclosedAlternation, open_at);
      if (pattern_[pos_++] == '}') break;
    }
    if (node.alternatives.empty()) return fail(ErrorKind::EmptyAlternation, open_at);
    return node;
  }

  // `[...]`, `[!...]` or `[^...]`; a `]` right after the opening (and negation) is a member,
  // and so is a `-` at either end.
  std::expected<Node, Error> parse_class() {
    const size_t open_at = pos_++;
    Node node = node_of(NodeKind::Class);
    if (!at_end() && (peek() == '!' || peek() == '^')) {
      node.char_class.negated = true;
      ++pos_;
    }
    bool first = true;
    while (true) {
      if (at_end()) return fail(ErrorKind::UnclosedCharacterClass, open_at);
      if (peek() == ']' && !first) {
        ++pos_;
        return node;
      }
      first = false;
      const size_t member_at = pos_;
      ASSIGN_OR_RETURN(auto low, read_unit());
      Unit high = low;
      if (pos_ + 1 < pattern_.size() && peek() == '-' && pattern_[pos_ + 1] != ']') {
        ++pos_;
        ASSIGN_OR_RETURN(auto last, read_unit());
        if (last < low) return fail(ErrorKind::InvalidRange, member_at);
        high = last;
      }
      node.char_class.ranges.push_back(Range{low, high});
    }
  }

  std::string_view pattern_;
  Options options_;
  size_t pos_ = 0;
};

bool is_part_boundary(const Node& node) {
  return (node.kind == NodeKind::Literal && node.unit == kSlash) ||
         node.kind == NodeKind::AnyDirectories;
}

// Decides what each `**` means now that its neighbours are known. `starts_part` and
// `ends_part` say whether the sequence itself begins or ends on a part boundary (an
// alternative inherits this from the place of its group).
void resolve_double_stars(Sequence& sequence, bool starts_part, bool ends_part) {
  for (size_t k = 0; k < sequence.size(); ++k) {
    const bool after_boundary = k == 0 ? starts_part : is_part_boundary(sequence[k - 1]);
    const bool last = k + 1 == sequence.size();
    const bool before_slash = !last && sequence[k + 1].kind == NodeKind::Literal &&
                              sequence[k + 1].unit == kSlash;
    Node& node = sequence[k];
    if (node.kind == NodeKind::Alternation) {
      const bool before_boundary = last ? ends_part : before_slash;
      for (Sequence& alternative : node.alternatives) {
        resolve_double_stars(alternative, after_boundary, before_boundary);
      }
    } else if (node.kind == NodeKind::DoubleStar) {
      if (after_boundary && before_slash) {
        // The globstar takes its `/` along, so that it can also stand for no part at all.
        node.kind = NodeKind::AnyDirectories;
        sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(k + 1));
      } else if (after_boundary && last && ends_part) {
        node.kind = NodeKind::AnyRest;
      } else {
        node.kind = NodeKind::Star;
      }
    }
  }
}

}  // namespace

std::expected<Sequence, Error> parse(std::string_view pattern, const Options& options) {
  auto sequence = Parser(pattern, options).parse_all();
  if (sequence) resolve_double_stars(*sequence, true, true);
  return sequence;
}

}  // namespace glob::syntax
