#include "policy/text/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "policy/text/blank_text.h"

namespace {

struct Case {
  std::string_view text;
  std::string_view trimmed;
  std::string_view trimmed_end;
  std::string_view last_word;
};

TEST(WhiteSpace, TrimsAndSplitsOnUnicodeWhiteSpace) {
  const Case cases[] = {
      {"", "", "", ""},
      {" \t\n\r\v\f", "", "", ""},
      {"  with orders as ", "with orders as", "  with orders as", "as"},
      {"word", "word", "word", "word"},
      // No-break space, ideographic space, next line, em space.
      {"\u00a0a\u3000", "a", "\u00a0a", "a"},
      {"\u0085a\u2003b\u0085", "a\u2003b", "\u0085a\u2003b", "b"},
      // ASCII and other white space mixed in one run.
      {" \u3000\t a \u2003\n", "a", " \u3000\t a", "a"},
      {"\t\u00a0 \u00a0", "", "", ""},
      // Stray bytes are characters, never white space: not even 0x85 alone.
      {"\x85 a \xc2", "\x85 a \xc2", "\x85 a \xc2", "\xc2"},
      // A broken sequence is no white space and does not hide the space after it; nor is
      // an overlong encoding of a space.
      {"a\xe2 ", "a\xe2", "a\xe2", "a\xe2"},
      {"\xc0\xa0" "a\xc0\xa0", "\xc0\xa0" "a\xc0\xa0", "\xc0\xa0" "a\xc0\xa0",
       "\xc0\xa0" "a\xc0\xa0"},
      {"\xe2\x80 x", "\xe2\x80 x", "\xe2\x80 x", "x"},
      {"é ü", "é ü", "é ü", "ü"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(policy::trim_white_space(c.text), c.trimmed) << c.text;
    EXPECT_EQ(policy::trim_white_space_end(c.text), c.trimmed_end) << c.text;
    EXPECT_EQ(policy::trim_white_space_end(policy::trim_white_space_start(c.text)), c.trimmed)
        << c.text;
    EXPECT_EQ(policy::last_word(c.text), c.last_word) << c.text;
    EXPECT_EQ(policy::is_blank(c.text), c.trimmed.empty()) << c.text;
  }
}

// Test and scenario names are trimmed with this too.
TEST(TrimWhiteSpace, UnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"  a b \t", "a b"},       {"\u3000x\u2003", "x"}, {"", ""},
      {" \n\r\t ", ""},          {"x", "x"},            {"\u00a0y\u0085", "y"},
      // A zero-width space is no white space.
      {"\u200bz", "\u200bz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(policy::trim_white_space(c.text), c.expected) << c.text;
  }
}

}  // namespace
