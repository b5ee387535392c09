// The words of join operators, in one place that both the parser and the renderer read.
#pragma once

#include <cstdint>
#include <string_view>

#include "sql/ast/relation.h"
#include "sql/token.h"

namespace sql {

// Which part of a join operator a word fills (see Join). A join operator is a run of
// words, each part at most once and in any order, that ends in JOIN (or APPLY after
// CROSS or OUTER, or is STRAIGHT_JOIN alone).
enum class JoinSlot : uint8_t { None, Locality, Natural, Asof, Kind, Outer, Strictness, Array, Hint, Join, Apply };

struct JoinWord {
  JoinSlot slot = JoinSlot::None;
  uint8_t value = 0;  // the JoinKind, JoinStrictness or JoinLocality it names
  std::string_view hint;  // Hint words: the word in upper case
};

// What a token means in a join operator: slot None for any token that is no join word.
JoinWord join_word(const Token& token);

// Whether the token may be a join word: a quick test for the places where one is rare.
inline bool may_be_join_word(const Token& token) {
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
  switch (token.keyword) {
    case Keyword::Global: case Keyword::Local: case Keyword::Natural: case Keyword::Inner: case Keyword::Left:
    case Keyword::Right: case Keyword::Full: case Keyword::Cross: case Keyword::Positional:
    case Keyword::StraightJoin: case Keyword::Outer: case Keyword::Any: case Keyword::All: case Keyword::Asof:
    case Keyword::Semi: case Keyword::Anti: case Keyword::Array: case Keyword::Join: case Keyword::Apply:
    case Keyword::Merge:
      return true;
    case Keyword::None: return token.text.size() >= 4 && token.text.size() <= 8;  // PASTE, DIRECTED, HASH, ...
    default: return false;
  }
}

// Join hints name how to run the join: T-SQL's LOOP, HASH, MERGE and REMOTE follow the
// kind (INNER HASH JOIN); Snowflake's DIRECTED may stand alone (DIRECTED JOIN).
bool hint_may_lead(std::string_view hint);

std::string_view join_kind_text(JoinKind kind);  // "" for JoinKind::Plain
std::string_view join_strictness_text(JoinStrictness strictness);
std::string_view join_locality_text(JoinLocality locality);

}  // namespace sql
