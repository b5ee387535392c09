/*
 * Maps single tokens to the part of a join operator they fill, and turns join enum values back
 * into upper-case words. join_word classifies one token at a time, first by its keyword and then,
 * for words that are no keyword, by spelling. The *_text functions give the spellings for
 * rendering, and takes_no_constraint decides from a built Join whether ON or USING may follow.
 */
#include "sql/join_words.h"

#include "sql/ascii_case.h"

namespace sql {

namespace {

// Hint spellings in upper case; join_word hands back these entries rather than the token's text,
// so a hint's text is always upper case and outlives the token.
constexpr std::string_view kHints[] = {"HASH", "LOOP", "MERGE", "REMOTE", "DIRECTED"};

// Packs any of the join enums into JoinWord's byte, with no hint text.
JoinWord of(JoinSlot slot, auto value) { return JoinWord{slot, static_cast<uint8_t>(value), {}}; }

}  // namespace

JoinWord join_word(const Token& token) {
  // A quoted word such as "LEFT" is a name, never a join word.
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return {};
  switch (token.keyword) {
    case Keyword::Global: return of(JoinSlot::Locality, JoinLocality::Global);
    case Keyword::Local: return of(JoinSlot::Locality, JoinLocality::Local);
    case Keyword::Natural: return of(JoinSlot::Natural, 0);
    case Keyword::Inner: return of(JoinSlot::Kind, JoinKind::Inner);
    case Keyword::Left: return of(JoinSlot::Kind, JoinKind::Left);
    case Keyword::Right: return of(JoinSlot::Kind, JoinKind::Right);
    case Keyword::Full: return of(JoinSlot::Kind, JoinKind::Full);
    case Keyword::Cross: return of(JoinSlot::Kind, JoinKind::Cross);
    case Keyword::Positional: return of(JoinSlot::Kind, JoinKind::Positional);
    case Keyword::StraightJoin: return of(JoinSlot::Kind, JoinKind::Straight);
    case Keyword::Outer: return of(JoinSlot::Outer, 0);
    case Keyword::Any: return of(JoinSlot::Strictness, JoinStrictness::Any);
    case Keyword::All: return of(JoinSlot::Strictness, JoinStrictness::All);
    case Keyword::Asof: return of(JoinSlot::Asof, 0);
    case Keyword::Semi: return of(JoinSlot::Strictness, JoinStrictness::Semi);
    case Keyword::Anti: return of(JoinSlot::Strictness, JoinStrictness::Anti);
    case Keyword::Array: return of(JoinSlot::Array, 0);
    case Keyword::Join: return of(JoinSlot::Join, 0);
    case Keyword::Apply: return of(JoinSlot::Apply, 0);
    case Keyword::Merge: return JoinWord{JoinSlot::Hint, 0, "MERGE"};
    case Keyword::None: break;
    // Every other keyword, SELECT or ON for instance, ends the operator rather than filling a
    // slot.
    default: return {};
  }
  // Words that are no keywords: checked by length first, as most names are none of them.
  const std::string_view text = token.text;
  // HASH and LOOP have 4 letters and DIRECTED has 8, so any word outside 4 to 8 letters is
  // rejected before a single comparison.
  if (text.size() < 4 || text.size() > 8) return {};
  if (equals_ignoring_case(text, "PASTE")) return of(JoinSlot::Kind, JoinKind::Paste);
  for (std::string_view hint : kHints) {
    if (equals_ignoring_case(text, hint)) return JoinWord{JoinSlot::Hint, 0, hint};
  }
  return {};
}

bool hint_may_lead(std::string_view hint) { return hint == "DIRECTED"; }

// The trailing return is reached only for a value outside the enumerators, such as a bad byte cast
// into JoinKind.
std::string_view join_kind_text(JoinKind kind) {
  switch (kind) {
    case JoinKind::Plain: return "";
    case JoinKind::Inner: return "INNER";
    case JoinKind::Left: return "LEFT";
    case JoinKind::Right: return "RIGHT";
    case JoinKind::Full: return "FULL";
    case JoinKind::Cross: return "CROSS";
    case JoinKind::Positional: return "POSITIONAL";
    case JoinKind::Paste: return "PASTE";
    // The whole operator word, so this text already ends in JOIN.
    case JoinKind::Straight: return "STRAIGHT_JOIN";
    case JoinKind::CrossApply: return "CROSS APPLY";
    case JoinKind::OuterApply: return "OUTER APPLY";
  }
  return "";
}

std::string_view join_strictness_text(JoinStrictness strictness) {
  switch (strictness) {
    case JoinStrictness::None: return "";
    case JoinStrictness::Any: return "ANY";
    case JoinStrictness::All: return "ALL";
    case JoinStrictness::Semi: return "SEMI";
    case JoinStrictness::Anti: return "ANTI";
  }
  return "";
}

std::string_view join_locality_text(JoinLocality locality) {
  switch (locality) {
    case JoinLocality::None: return "";
    case JoinLocality::Global: return "GLOBAL";
    case JoinLocality::Local: return "LOCAL";
  }
  return "";
}

// CROSS JOIN takes one where it means INNER JOIN (MySQL).
bool takes_no_constraint(const Join& join) {
  // Decides from the kind first, then from the ARRAY flag and the constraint.
  switch (join.kind) {
    case JoinKind::CrossApply: case JoinKind::OuterApply: case JoinKind::Positional: case JoinKind::Paste:
      return true;
    default:
      // Any other kind takes no ON or USING only as ARRAY JOIN or after NATURAL, which already
      // fixes the columns; so CROSS JOIN may still take one.
      return join.array || join.constraint == JoinConstraint::Natural;
  }
}

}  // namespace sql
