// Case folding touches ASCII letters only: the bytes next to them in the code table and
// every byte of UTF-8 stay as they are.
#include "sql/ascii_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(AsciiCase, FoldsLettersAndNothingElse) {
  struct Case {
    std::string_view text;
    std::string_view word;
    bool equal;
  };
  const Case cases[] = {
      {"Interval", "INTERVAL", true},
      {"__Ref", "__ref", true},
      {"ref", "re", false},
      // Neighbours of the letters that a bit trick would fold onto them.
      {"@", "`", false},
      {"[", "{", false},
      {"_", "\x7f", false},
      {"1", "\x11", false},
      // UTF-8: É (C3 89) and é (C3 A9) are different words here.
      {"\xc3\x89", "\xc3\xa9", false},
      {"caf\xc3\xa9", "CAF\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sql::equals_ignoring_case(c.text, c.word), c.equal) << c.text << " / " << c.word;
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    EXPECT_EQ(sql::ascii_lower(c) != c || sql::ascii_upper(c) != c, letter) << byte;
  }
}

}  // namespace
