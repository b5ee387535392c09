#include "sql/keyword.h"

#include <array>
#include <cstddef>

#include "sql/ascii_case.h"

namespace sql {

namespace {

enum Flag : uint8_t { A = 1, C = 3, S = 4 };

struct Entry {
  std::string_view text;
  uint8_t flags;
};

constexpr Entry kEntries[] = {
    {"", 0},
#define RILO_SQL_KEYWORD_ENTRY(name, text, flags) {text, flags},
    RILO_SQL_KEYWORDS(RILO_SQL_KEYWORD_ENTRY)
#undef RILO_SQL_KEYWORD_ENTRY
};
constexpr size_t kCount = std::size(kEntries);

constexpr size_t kMaxLength = [] {
  size_t longest = 0;
  for (const auto& entry : kEntries) longest = entry.text.size() > longest ? entry.text.size() : longest;
  return longest;
}();

// Keywords are upper-case ASCII, so a word folded to upper case compares exactly.
constexpr unsigned char fold(unsigned char c) {
  return static_cast<unsigned char>(ascii_upper(static_cast<char>(c)));
}

// Length, the first two and the last letter tell the keywords apart well enough, and
// cost the same for every word.
constexpr uint32_t hash(std::string_view word) {
  uint32_t h = static_cast<uint32_t>(word.size());
  h = h * 31 + fold(static_cast<unsigned char>(word[0]));
  h = h * 31 + fold(static_cast<unsigned char>(word[1]));
  h = h * 31 + fold(static_cast<unsigned char>(word[word.size() - 1]));
  return h ^ (h >> 7);
}

// Open addressing over a power-of-two table built at compile time.
constexpr size_t kSlots = 1024;
static_assert(kSlots > 2 * kCount);

constexpr std::array<uint16_t, kSlots> kTable = [] {
  std::array<uint16_t, kSlots> table{};
  for (size_t i = 1; i < kCount; ++i) {
    size_t slot = hash(kEntries[i].text) & (kSlots - 1);
    while (table[slot] != 0) slot = (slot + 1) & (kSlots - 1);
    table[slot] = static_cast<uint16_t>(i);
  }
  return table;
}();

// For each first letter, the set of keyword lengths starting with it: most identifiers
// are rejected by this one lookup, before any hashing.
constexpr std::array<uint32_t, 32> kLengthsByFirst = [] {
  std::array<uint32_t, 32> lengths{};
  for (size_t i = 1; i < kCount; ++i) {
    lengths[static_cast<unsigned char>(kEntries[i].text[0]) & 31] |= uint32_t{1} << kEntries[i].text.size();
  }
  return lengths;
}();
static_assert(kMaxLength < 32);

bool equal_folded(std::string_view word, std::string_view upper) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (fold(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(upper[i])) return false;
  }
  return true;
}

uint8_t flags_of(Keyword keyword) { return kEntries[static_cast<size_t>(keyword)].flags; }

}  // namespace

Keyword lookup_keyword(std::string_view word) {
  if (word.size() < 2 || word.size() > kMaxLength) return Keyword::None;
  unsigned char first = static_cast<unsigned char>(word[0]);
  if (first >= 0x80 || !(kLengthsByFirst[first & 31] & (uint32_t{1} << word.size()))) return Keyword::None;
  size_t slot = hash(word) & (kSlots - 1);
  while (uint16_t index = kTable[slot]) {
    std::string_view text = kEntries[index].text;
    if (text.size() == word.size() && equal_folded(word, text)) return static_cast<Keyword>(index);
    slot = (slot + 1) & (kSlots - 1);
  }
  return Keyword::None;
}

std::string_view keyword_text(Keyword keyword) { return kEntries[static_cast<size_t>(keyword)].text; }

bool reserved_as_alias(Keyword keyword) { return (flags_of(keyword) & A) != 0; }
bool reserved_as_column(Keyword keyword) { return (flags_of(keyword) & C) == C; }
bool starts_other_statement(Keyword keyword) { return (flags_of(keyword) & S) != 0; }

}  // namespace sql
