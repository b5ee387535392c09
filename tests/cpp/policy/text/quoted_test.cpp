#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "policy/text/quoted.h"

namespace {

TEST(Quoted, EscapesWhatWouldBreakOrHideInAMessage) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"cte_x", R"("cte_x")"},
      {"it's", R"("it's")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\b)", R"("a\\b")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {std::string("a\0b", 3), R"("a\0b")"},
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"\x01", R"("\u{1}")"},
      {"\x7f", R"("\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},             // NEL, a C1 control
      {"a\xc2\xa0" "b", R"("a\u{a0}b")"},      // no-break space
      {"\xe2\x80\x8b", R"("\u{200b}")"},       // zero-width space
      {"\xe2\x80\xa8", R"("\u{2028}")"},       // line separator
      {"\xef\xbb\xbf", R"("\u{feff}")"},       // byte order mark
      {"\xef\xbf\xbf", R"("\u{ffff}")"},       // noncharacter
      {"\xee\x80\x80", R"("\u{e000}")"},       // private use
      {"caf\xc3\xa9 \xe6\x97\xa5", "\"caf\xc3\xa9 \xe6\x97\xa5\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"a\xff" "b", R"("a\xffb")"},            // not UTF-8: shown byte by byte
      {"\xc3", R"("\xc3")"},
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},   // an encoded surrogate is not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(policy::quoted(c.text), c.expected) << c.expected;
}

TEST(Quoted, AppendsToExistingText) {
  std::string out = "model ";
  policy::append_quoted(out, "a\"b");
  EXPECT_EQ(out, R"(model "a\"b")");
}

}  // namespace
