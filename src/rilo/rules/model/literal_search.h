// Which of many literals occur in one text. The comparison checks ask this of every
// distinct literal of a model, and a model can hold tens of thousands of them (a mapping
// CASE with a branch per code): looking for each in turn would scan the text once per
// literal. A few literals are still looked for one by one, which is quicker than building
// an automaton; more are found together in one pass over the text (Aho-Corasick, its trie
// built from the sorted literals), so the cost stays that of one pass over the text and
// of sorting the literals.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rilo {

// For each literal in order, 1 when it occurs in `text` as a substring, else 0. The
// empty literal occurs in every text. A literal listed more than once is looked for
// once.
std::vector<uint8_t> occurring_literals(std::string_view text,
                                        std::span<const std::string_view> literals);

}  // namespace rilo
