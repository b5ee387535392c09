// The parsed form of a glob, before it becomes an automaton.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "glob/error.h"
#include "glob/options.h"
#include "glob/utf8.h"

namespace glob::syntax {

struct Range {
  Unit first;
  Unit last;
};

struct CharClass {
  bool negated = false;
  std::vector<Range> ranges;

  bool contains(Unit unit) const {
    bool inside = false;
    for (const Range& range : ranges) {
      if (unit >= range.first && unit <= range.last) {
        inside = true;
        break;
      }
    }
    return inside != negated;
  }
};

enum class NodeKind {
  Literal,         // one unit
  AnyUnit,         // `?`
  Star,            // `*`, and `**` that is not a whole path part
  DoubleStar,      // `**` as written; the parser resolves it into one of the two below or Star
  AnyDirectories,  // `**/` as a whole part: nothing, or any text ending in `/`
  AnyRest,         // `**` as the last whole part: any text, `/` included
  Class,
  Alternation,
};

struct Node {
  NodeKind kind = NodeKind::Literal;
  Unit unit = 0;
  CharClass char_class;
  std::vector<std::vector<Node>> alternatives;
};

using Sequence = std::vector<Node>;

// Parses a whole pattern. Empty alternatives are dropped (`{a,}` is `{a}`); a group left
// without any alternative (`{}`, `{,}`) is an error, as a glob that can never match is
// almost always a typing mistake.
std::expected<Sequence, Error> parse(std::string_view pattern, const Options& options);

}  // namespace glob::syntax
