// The words of join operators, in one table that both the parser and the renderer read.
#pragma once

#include <array>
#include <span>

#include "sql/ast/relation.h"
#include "sql/keyword.h"

namespace sql {

// The words before the last one (JOIN, or APPLY for the APPLY forms), Keyword::None
// where fewer. Rows that share a start come longest first, so that the first match is
// the longest one.
struct JoinWords {
  std::array<Keyword, 2> words;
  JoinOperator op;
  JoinStrictness strictness;
  Keyword last;
};

inline constexpr JoinWords kJoinWords[] = {
    {{Keyword::Left, Keyword::Outer}, JoinOperator::LeftOuter, JoinStrictness::None, Keyword::Join},
    {{Keyword::Right, Keyword::Outer}, JoinOperator::RightOuter, JoinStrictness::None, Keyword::Join},
    {{Keyword::Full, Keyword::Outer}, JoinOperator::FullOuter, JoinStrictness::None, Keyword::Join},
    {{Keyword::Left, Keyword::Semi}, JoinOperator::LeftSemi, JoinStrictness::None, Keyword::Join},
    {{Keyword::Right, Keyword::Semi}, JoinOperator::RightSemi, JoinStrictness::None, Keyword::Join},
    {{Keyword::Left, Keyword::Anti}, JoinOperator::LeftAnti, JoinStrictness::None, Keyword::Join},
    {{Keyword::Right, Keyword::Anti}, JoinOperator::RightAnti, JoinStrictness::None, Keyword::Join},
    {{Keyword::Semi, Keyword::Left}, JoinOperator::LeftSemi, JoinStrictness::None, Keyword::Join},
    {{Keyword::Semi, Keyword::Right}, JoinOperator::RightSemi, JoinStrictness::None, Keyword::Join},
    {{Keyword::Anti, Keyword::Left}, JoinOperator::LeftAnti, JoinStrictness::None, Keyword::Join},
    {{Keyword::Anti, Keyword::Right}, JoinOperator::RightAnti, JoinStrictness::None, Keyword::Join},
    {{Keyword::Asof, Keyword::Left}, JoinOperator::AsofLeft, JoinStrictness::None, Keyword::Join},
    {{Keyword::Left, Keyword::Asof}, JoinOperator::AsofLeft, JoinStrictness::None, Keyword::Join},
    {{Keyword::Asof, Keyword::Inner}, JoinOperator::Asof, JoinStrictness::None, Keyword::Join},
    {{Keyword::Inner, Keyword::Asof}, JoinOperator::Asof, JoinStrictness::None, Keyword::Join},
    {{Keyword::Left, Keyword::Any}, JoinOperator::Left, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Right, Keyword::Any}, JoinOperator::Right, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Inner, Keyword::Any}, JoinOperator::Inner, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Full, Keyword::Any}, JoinOperator::Full, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Any, Keyword::Left}, JoinOperator::Left, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Any, Keyword::Right}, JoinOperator::Right, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Any, Keyword::Inner}, JoinOperator::Inner, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Any, Keyword::Full}, JoinOperator::Full, JoinStrictness::Any, Keyword::Join},
    {{Keyword::Left, Keyword::All}, JoinOperator::Left, JoinStrictness::All, Keyword::Join},
    {{Keyword::Right, Keyword::All}, JoinOperator::Right, JoinStrictness::All, Keyword::Join},
    {{Keyword::Inner, Keyword::All}, JoinOperator::Inner, JoinStrictness::All, Keyword::Join},
    {{Keyword::Full, Keyword::All}, JoinOperator::Full, JoinStrictness::All, Keyword::Join},
    {{Keyword::All, Keyword::Left}, JoinOperator::Left, JoinStrictness::All, Keyword::Join},
    {{Keyword::All, Keyword::Right}, JoinOperator::Right, JoinStrictness::All, Keyword::Join},
    {{Keyword::All, Keyword::Inner}, JoinOperator::Inner, JoinStrictness::All, Keyword::Join},
    {{Keyword::All, Keyword::Full}, JoinOperator::Full, JoinStrictness::All, Keyword::Join},
    {{Keyword::Left, Keyword::Array}, JoinOperator::LeftArrayJoin, JoinStrictness::None, Keyword::Join},
    {{Keyword::Inner, Keyword::None}, JoinOperator::Inner, JoinStrictness::None, Keyword::Join},
    {{Keyword::Left, Keyword::None}, JoinOperator::Left, JoinStrictness::None, Keyword::Join},
    {{Keyword::Right, Keyword::None}, JoinOperator::Right, JoinStrictness::None, Keyword::Join},
    {{Keyword::Full, Keyword::None}, JoinOperator::Full, JoinStrictness::None, Keyword::Join},
    {{Keyword::Cross, Keyword::None}, JoinOperator::Cross, JoinStrictness::None, Keyword::Join},
    {{Keyword::Semi, Keyword::None}, JoinOperator::Semi, JoinStrictness::None, Keyword::Join},
    {{Keyword::Anti, Keyword::None}, JoinOperator::Anti, JoinStrictness::None, Keyword::Join},
    {{Keyword::Asof, Keyword::None}, JoinOperator::Asof, JoinStrictness::None, Keyword::Join},
    {{Keyword::Any, Keyword::None}, JoinOperator::Join, JoinStrictness::Any, Keyword::Join},
    {{Keyword::All, Keyword::None}, JoinOperator::Join, JoinStrictness::All, Keyword::Join},
    {{Keyword::Array, Keyword::None}, JoinOperator::ArrayJoin, JoinStrictness::None, Keyword::Join},
    {{Keyword::Positional, Keyword::None}, JoinOperator::Positional, JoinStrictness::None, Keyword::Join},
    {{Keyword::None, Keyword::None}, JoinOperator::Join, JoinStrictness::None, Keyword::Join},
    {{Keyword::None, Keyword::None}, JoinOperator::StraightJoin, JoinStrictness::None, Keyword::StraightJoin},
    {{Keyword::Cross, Keyword::None}, JoinOperator::CrossApply, JoinStrictness::None, Keyword::Apply},
    {{Keyword::Outer, Keyword::None}, JoinOperator::OuterApply, JoinStrictness::None, Keyword::Apply},
};

// The row a join renders with: the shortest one of its operator and strictness (every
// pair the parser makes has one).
const JoinWords& join_words_of(JoinOperator op, JoinStrictness strictness);

}  // namespace sql
