#include "sql/keyword.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "sql/ascii_case.h"
#include "sql/eight_bytes.h"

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

// A word of 2 to 16 bytes as two overlapping loads: its first and last eight bytes (four
// and four below eight, two and one below four), with the 0x20 bit of every byte set.
// Keywords are upper-case letters and '_'. On a letter that bit folds exactly its two
// cases together, and it maps no other byte onto a letter; on '_' it also lets DEL
// through, so a match with a keyword that holds '_' is confirmed letter by letter. Two
// words of the same length that differ in case only are thus told apart from the rest
// by two comparisons instead of a loop over their letters.
struct Packed {
  uint64_t head = 0;
  uint64_t tail = 0;
  friend constexpr bool operator==(const Packed&, const Packed&) = default;
};

constexpr uint64_t kCaseBits = 0x20 * kEachByte;

constexpr Packed pack(std::string_view word) {
  const char* at = word.data();
  const size_t size = word.size();
  if (size >= 8) return {load_bytes<8>(at) | kCaseBits, load_bytes<8>(at + size - 8) | kCaseBits};
  if (size >= 4) return {load_bytes<4>(at) | kCaseBits, load_bytes<4>(at + size - 4) | kCaseBits};
  return {load_bytes<2>(at) | kCaseBits, load_bytes<1>(at + size - 1) | kCaseBits};
}

static_assert([] {
  for (size_t i = 1; i < kCount; ++i) {
    for (char c : kEntries[i].text) {
      if (!(c == '_' || (c >= 'A' && c <= 'Z'))) return false;
    }
  }
  return true;
}(), "keywords are upper-case letters and '_'");

constexpr size_t kMinLength = 2;
static_assert(kMaxLength < 16);  // a group holds one length

// Keywords are grouped by their first letter and their length: a group holds a few at
// most, and most identifiers fall into an empty one.
constexpr size_t kGroupCount = 32 * 16;
constexpr size_t group_of(char first, size_t size) {
  return (static_cast<unsigned char>(first) & 31) * 16 + (size & 15);
}

struct Groups {
  // The keywords ordered by group; group g holds those in [start[g], start[g + 1]).
  std::array<Packed, kCount - 1> packed{};
  std::array<uint8_t, kCount - 1> keyword{};
  std::array<bool, kCount - 1> has_underscore{};
  std::array<uint8_t, kGroupCount + 1> start{};
};
static_assert(kCount <= 256);

constexpr Groups kGroups = [] {
  Groups groups;
  std::array<uint8_t, kGroupCount> sizes{};
  for (size_t i = 1; i < kCount; ++i) ++sizes[group_of(kEntries[i].text[0], kEntries[i].text.size())];
  for (size_t g = 0; g < kGroupCount; ++g) groups.start[g + 1] = static_cast<uint8_t>(groups.start[g] + sizes[g]);
  std::array<uint8_t, kGroupCount> filled{};
  for (size_t i = 1; i < kCount; ++i) {
    const size_t g = group_of(kEntries[i].text[0], kEntries[i].text.size());
    const size_t at = groups.start[g] + filled[g]++;
    groups.packed[at] = pack(kEntries[i].text);
    groups.keyword[at] = static_cast<uint8_t>(i);
    groups.has_underscore[at] = kEntries[i].text.find('_') != std::string_view::npos;
  }
  return groups;
}();

uint8_t flags_of(Keyword keyword) { return kEntries[static_cast<size_t>(keyword)].flags; }

}  // namespace

Keyword lookup_keyword(std::string_view word) {
  if (word.size() < kMinLength || word.size() > kMaxLength) return Keyword::None;
  const size_t group = group_of(word[0], word.size());
  size_t at = kGroups.start[group];
  const size_t end = kGroups.start[group + 1];
  if (at == end) return Keyword::None;
  const Packed packed = pack(word);
  for (; at < end; ++at) {
    const uint8_t index = kGroups.keyword[at];
    if (kGroups.packed[at] == packed &&
        (!kGroups.has_underscore[at] || equals_ignoring_case(word, kEntries[index].text))) {
      return static_cast<Keyword>(index);
    }
  }
  return Keyword::None;
}

std::string_view keyword_text(Keyword keyword) { return kEntries[static_cast<size_t>(keyword)].text; }

bool reserved_as_alias(Keyword keyword) { return (flags_of(keyword) & A) != 0; }
bool reserved_as_column(Keyword keyword) { return (flags_of(keyword) & C) == C; }
bool starts_other_statement(Keyword keyword) { return (flags_of(keyword) & S) != 0; }

}  // namespace sql
