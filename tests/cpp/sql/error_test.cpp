// Parse errors name what was expected, what was found, and where.
#include <gtest/gtest.h>

#include <string_view>

#include "sql/parse.h"

namespace {

TEST(SqlErrors, NameExpectedFoundAndPlace) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // A string token is shown whole when short. A long one is cut to at most 40 bytes and followed
  // by '...'. The quote plus 39 ASCII letters makes 40 bytes, while the quote plus 19 two-byte é
  // makes 39 bytes, because one more é would pass 40.
  const Case cases[] = {
      {"select 1,\n  2,\n  (3 + )", "expected an expression, found ')' at line 3, column 8"},
      {"select (1", "expected ')' or ',', found end of input at line 1, column 10"},
      {"select )", "expected an expression, found ')' at line 1, column 8"},
      {"selec 1", "expected a statement, found 'selec' at line 1, column 1"},
      {"select 1 select 2", "expected ';' or the end of the input, found 'select' at line 1, column 10"},
      {"select 1 from", "expected a table, a subquery or '(', found end of input at line 1, column 14"},
      {"select a from t left b", "expected JOIN, found 'b' at line 1, column 22"},
      {"select * from t natural", "expected JOIN after NATURAL, found end of input at line 1, column 24"},
      {"select case when 1 then 2", "expected END, found end of input at line 1, column 26"},
      {"select cast(x as)", "expected a data type, found ')' at line 1, column 17"},
      {"with a as select 1 select 2", "expected '(', found 'select' at line 1, column 11"},
      {"select x is maybe", "expected NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM, found 'maybe' at line 1, column 13"},
      {"select * exclude from t", "expected a column name, found 'from' at line 1, column 18"},
      {"select 'it''s' 'x", "expected the closing ' of a string, found end of input at line 1, column 16"},
      {"select\r\n\t\"ö\" +", "expected an expression, found end of input at line 2, column 7"},
      {"select a from t where b = 'a very long string literal that goes on and on' c",
       "expected ';' or the end of the input, found 'c' at line 1, column 76"},
      {"select f(x", "expected ')', found end of input at line 1, column 11"},
      {"select a where from(1)", "expected an expression, found 'from' at line 1, column 16"},
      // A number has no fields: "1 .x" would render as "1.x", the number "1." and x.
      {"select 1 .x", "expected ';' or the end of the input, found '.' at line 1, column 10"},
      {"select 1 +\r)", "expected an expression, found ')' at line 1, column 12"},
      {"select 'abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz' limit 1 'x'",
       "expected ';' or the end of the input, found the string ''x'' at line 1, column 71"},
      {"select 1 limit 1 'abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz'",
       "expected ';' or the end of the input, found the string ''abcdefghijklmnopqrstuvwxyzabcdefghijklm...' "
       "at line 1, column 18"},
      // The shown text is cut on a character boundary (each 'é' takes two bytes).
      {"select 1 limit 1 'éééééééééééééééééééééééééééé'",
       "expected ';' or the end of the input, found the string ''ééééééééééééééééééé...' at line 1, column 18"},
  };
  for (const Case& c : cases) {
    auto parsed = sql::parse(c.text);
    // Stops at the first case that parses, since there would be no error to compare.
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().text(), c.error) << c.text;
  }
}

}  // namespace
