#include "sql/join_words.h"

namespace sql {

namespace {

size_t word_count(const JoinWords& row) {
  size_t count = 0;
  for (Keyword word : row.words) count += word != Keyword::None ? 1 : 0;
  return count;
}

}  // namespace

// The shortest spelling (the first of equals), so that ASOF INNER JOIN renders as ASOF JOIN.
const JoinWords& join_words_of(JoinOperator op, JoinStrictness strictness) {
  const JoinWords* best = nullptr;
  for (const JoinWords& row : kJoinWords) {
    if (row.op != op || row.strictness != strictness) continue;
    if (!best || word_count(row) < word_count(*best)) best = &row;
  }
  return best ? *best : kJoinWords[0];
}

}  // namespace sql
