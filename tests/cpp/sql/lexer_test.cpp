// Tokens: kinds, texts as written, and positions in lines and code points.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sql/ascii_case.h"
#include "sql/keyword.h"
#include "sql/lexer.h"

namespace {

std::vector<sql::Token> tokens_of(std::string_view text) {
  auto tokens = sql::tokenize(text);
  EXPECT_TRUE(tokens) << text << ": " << (tokens ? "" : tokens.error().text());
  return tokens ? *tokens : std::vector<sql::Token>{};
}

std::string texts(std::string_view text) {
  std::string out;
  for (const sql::Token& token : tokens_of(text)) {
    if (token.kind == sql::TokenKind::End) break;
    if (!out.empty()) out += ' ';
    out += '[';
    out += token.text;
    out += ']';
  }
  return out;
}

TEST(SqlLexer, SplitsTextIntoTokensAsWritten) {
  struct Case {
    std::string_view input;
    std::string_view tokens;
  };
  const Case cases[] = {
      {"select a.b,c from t;", "[select] [a] [.] [b] [,] [c] [from] [t] [;]"},
      {"x::int->'a'->>'b'=>1:=2", "[x] [::] [int] [->] ['a'] [->>] ['b'] [=>] [1] [:=] [2]"},
      {"a<=>b<>c!=d<=e>=f<@g@>h&&i||j", "[a] [<=>] [b] [<>] [c] [!=] [d] [<=] [e] [>=] [f] [<@] [g] [@>] [h] [&&] [i] [||] [j]"},
      {"a#>>b#>c!~*d!~e~*f~g", "[a] [#>>] [b] [#>] [c] [!~*] [d] [!~] [e] [~*] [f] [~] [g]"},
      // A word that starts with digits is a name (3e, 1st), unless its letters are a
      // number suffix (5D, 1.5BD); underscores may group digits.
      {"1 1. .5 1.5e-3 2E+4 0xFF 3e", "[1] [1.] [.5] [1.5e-3] [2E+4] [0xFF] [3e]"},
      {"5D 1.5BD 10l 1_000 2024_sales 1st", "[5D] [1.5BD] [10l] [1_000] [2024_sales] [1st]"},
      {"t.5 t .5 f(x).5", "[t] [.] [5] [t] [.5] [f] [(] [x] [)] [.] [5]"},
      {"'a''b' E'c\\'d' N'n' U&'u' X'ff' B'01' R'r'", "['a''b'] [E'c\\'d'] [N'n'] [U&'u'] [X'ff'] [B'01'] [R'r']"},
      {"'''a'b''' \"\"\"c\"d\"\"\" '''' ''", "['''a'b'''] [\"\"\"c\"d\"\"\"] [''''] ['']"},
      {"$$a$b$$ $q$x$$y$q$ $1 $name ? :p", "[$$a$b$$] [$q$x$$y$q$] [$1] [$name] [?] [:] [p]"},
      {"\"a\"\"b\" `c``d` größe _x$1", "[\"a\"\"b\"] [`c``d`] [größe] [_x$1]"},
      {"a -- comment\n/* one /* two */ still */ b", "[a] [b]"},
      {"interval_minutes e'x' ex'y'", "[interval_minutes] [e'x'] [ex] ['y']"},
      {"a @ b \\", "[a] [@] [b] [\\]"},
      // Operators of PostgreSQL's extensions and compound assignments are one token each;
      // the longest one wins, and characters that form none stay apart.
      {"a<->>b<<->c<<<->d<->>>e<#>f<+>g&&&h&<|i|&>j|=|k<%l%>m<<%n%>>o",
       "[a] [<->>] [b] [<<->] [c] [<<<->] [d] [<->>>] [e] [<#>] [f] [<+>] [g] [&&&] [h] [&<|] [i] [|&>] [j] [|=|] "
       "[k] [<%] [l] [%>] [m] [<<%] [n] [%>>] [o]"},
      {"@i+=1 @j-=2 a*=b x<-1 y%2", "[@i] [+=] [1] [@j] [-=] [2] [a] [*=] [b] [x] [<] [-] [1] [y] [%] [2]"},
      {"$1.50 $1 .5 ?1 ? @$v from #1tmp, ##2g, #1 \"\"\"a\"\"\"",
       "[$1.50] [$1] [.5] [?1] [?] [@$v] [from] [#1tmp] [,] [##2g] [,] [#1] [\"\"\"a\"\"\"]"},
      // """...""" decides by its body alone: a name (one line, no quote) ends where the
      // triple quotes do, whatever follows; an empty body is a string.
      {"\"\"\"abc\"\"\"\"x\" \"\"\"\"\"\"", "[\"\"\"abc\"\"\"] [\"x\"] [\"\"\"\"\"\"]"},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(c.input), c.tokens) << c.input;
}

TEST(SqlLexer, KeepsStringKindsAndBodies) {
  struct Case {
    std::string_view input;
    sql::StringKind kind;
    std::string_view body;
  };
  const Case cases[] = {
      {"'it''s'", sql::StringKind::Single, "it''s"},
      {"e'a\\'b'", sql::StringKind::Escaped, "a\\'b"},
      {"n'x'", sql::StringKind::National, "x"},
      {"u&'x'", sql::StringKind::Unicode, "x"},
      {"x'0f'", sql::StringKind::Hex, "0f"},
      {"b'01'", sql::StringKind::Bit, "01"},
      {"r'\\d'", sql::StringKind::Raw, "\\d"},
      {"'''a''b'''", sql::StringKind::TripleSingle, "a''b"},
      {"\"\"\"a \"b\" c\"\"\"", sql::StringKind::TripleDouble, "a \"b\" c"},
      {"\"\"\"two\nlines\"\"\"", sql::StringKind::TripleDouble, "two\nlines"},
      {"$t$body$t$", sql::StringKind::Dollar, "body"},
  };
  for (const Case& c : cases) {
    auto tokens = tokens_of(c.input);
    ASSERT_EQ(tokens.size(), 2u) << c.input;
    EXPECT_EQ(tokens[0].kind, sql::TokenKind::String) << c.input;
    EXPECT_EQ(tokens[0].string_kind, c.kind) << c.input;
    EXPECT_EQ(sql::token_body(tokens[0]), c.body) << c.input;
  }
}

TEST(SqlLexer, KeywordsAreCaseInsensitiveAndQuotedWordsAreNot) {
  auto tokens = tokens_of("SeLeCt select \"select\" selects");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].keyword, sql::Keyword::Select);
  EXPECT_EQ(tokens[1].keyword, sql::Keyword::Select);
  EXPECT_EQ(tokens[2].keyword, sql::Keyword::None);
  EXPECT_EQ(tokens[2].quote, sql::QuoteStyle::Double);
  EXPECT_EQ(tokens[3].keyword, sql::Keyword::None);
}

// lookup_keyword against a scan of the whole keyword list: every keyword in any case,
// and words a byte away from one (changed, missing or added; a flipped 0x20 bit turns
// '_' into DEL, a flipped 0x80 bit makes a letter a UTF-8 byte) only when they spell
// another keyword.
TEST(SqlKeywords, LookupFindsEveryKeywordAndNothingElse) {
  const sql::Keyword keywords[] = {
#define RILO_TEST_KEYWORD(name, text, flags) sql::Keyword::name,
      RILO_SQL_KEYWORDS(RILO_TEST_KEYWORD)
#undef RILO_TEST_KEYWORD
  };
  auto scanned = [&](std::string_view word) {
    for (sql::Keyword keyword : keywords) {
      if (sql::equals_ignoring_case(word, sql::keyword_text(keyword))) return keyword;
    }
    return sql::Keyword::None;
  };
  auto expect_as_scanned = [&](const std::string& word) {
    EXPECT_EQ(sql::lookup_keyword(word), scanned(word)) << word;
  };
  for (sql::Keyword keyword : keywords) {
    const std::string upper(sql::keyword_text(keyword));
    std::string lower = upper;
    std::string mixed = upper;
    for (size_t i = 0; i < upper.size(); ++i) {
      lower[i] = sql::ascii_lower(upper[i]);
      if (i % 2) mixed[i] = lower[i];
    }
    for (const std::string& word : {upper, lower, mixed}) EXPECT_EQ(sql::lookup_keyword(word), keyword) << word;
    for (size_t i = 0; i < upper.size(); ++i) {
      for (int change : {0x20, 0x80, 0x01}) {
        std::string near = mixed;
        near[i] = static_cast<char>(near[i] ^ change);
        expect_as_scanned(near);
      }
    }
    expect_as_scanned(upper.substr(1));
    expect_as_scanned(upper.substr(0, upper.size() - 1));
    expect_as_scanned(upper + "S");
    expect_as_scanned("_" + upper);
  }
  for (std::string word : {"", "a", "A", "\xC3\xA9", "in_", "MATCH_RECOGNIZE_", "match_recognizes"}) {
    expect_as_scanned(word);
  }
}

// Lines end at "\n" only; columns count code points, a tab is one column.
TEST(SqlLexer, PositionsCountLinesAndCodePoints) {
  struct Case {
    std::string_view input;
    std::vector<sql::Position> starts;  // of every token before the end
  };
  const Case cases[] = {
      {"a b", {{1, 1}, {1, 3}}},
      {"\ta\t\tb", {{1, 2}, {1, 5}}},
      {"a\r\nb\r\n  c", {{1, 1}, {2, 1}, {3, 3}}},
      {"a\rb", {{1, 1}, {1, 3}}},
      {"\"größe\" x", {{1, 1}, {1, 9}}},
      {"'日本語' x\n  é y", {{1, 1}, {1, 7}, {2, 3}, {2, 5}}},
      {"😀 x", {{1, 1}, {1, 3}}},
      {"/* a\nb */ x -- c\ny", {{2, 6}, {3, 1}}},
      {"'multi\nline' x", {{1, 1}, {2, 7}}},
      {"\xEF\xBB\xBFselect x", {{1, 1}, {1, 8}}},
      // Placeholders and variables named in UTF-8.
      {"$éa x", {{1, 1}, {1, 5}}},
      {"@größe x", {{1, 1}, {1, 8}}},
  };
  for (const Case& c : cases) {
    auto tokens = tokens_of(c.input);
    ASSERT_EQ(tokens.size(), c.starts.size() + 1) << c.input;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_EQ(tokens[i].position, c.starts[i]) << c.input << " token " << i;
    }
  }
}

// Words and runs of spaces of every length up to a few times eight bytes, UTF-8 at every
// place in a word, and texts that end right after them: the lexer steps over them eight
// bytes at a time, and the positions after them must still count code points.
TEST(SqlLexer, PositionsAfterLongWordsAndRunsOfSpaces) {
  for (uint64_t length = 1; length <= 20; ++length) {
    for (uint64_t wide_at = 0; wide_at <= length; ++wide_at) {  // length: all ASCII
      std::string word(length, 'a');
      if (wide_at < length) word.replace(wide_at, 1, "\xC3\xA9");
      for (uint64_t spaces = 1; spaces <= 20; ++spaces) {
        const std::string indent(spaces, ' ');
        const std::string text = "\n" + indent + word + indent + "x";
        auto tokens = tokens_of(text);
        ASSERT_EQ(tokens.size(), 3u) << text;
        EXPECT_EQ(tokens[0].text, word);
        EXPECT_EQ(tokens[0].position, (sql::Position{2, spaces + 1})) << text;
        EXPECT_EQ(tokens[1].position, (sql::Position{2, 2 * spaces + length + 1})) << text;
        auto ending = tokens_of(text.substr(0, text.size() - 1));
        ASSERT_EQ(ending.size(), 2u) << text;
        EXPECT_EQ(ending[1].position, (sql::Position{2, 2 * spaces + length + 1})) << text;
      }
    }
  }
}

TEST(SqlLexer, UnterminatedTokensAreErrorsAtTheirStart) {
  struct Case {
    std::string_view input;
    std::string_view error;
  };
  const Case cases[] = {
      {"select 'abc", "expected the closing ' of a string, found end of input at line 1, column 8"},
      {"select\n  e'a\\'", "expected the closing ' of a string, found end of input at line 2, column 3"},
      {"x \"abc", "expected the closing \" of a quoted identifier, found end of input at line 1, column 3"},
      {"x `abc", "expected the closing ` of a quoted identifier, found end of input at line 1, column 3"},
      {"x $$abc", "expected the closing $$ of a string, found end of input at line 1, column 3"},
      {"x $t$abc$$", "expected the closing $t$ of a string, found end of input at line 1, column 3"},
      {"x /* a /* b */", "expected the end of a block comment, found end of input at line 1, column 3"},
  };
  for (const Case& c : cases) {
    auto tokens = sql::tokenize(c.input);
    ASSERT_FALSE(tokens) << c.input;
    EXPECT_EQ(tokens.error().text(), c.error) << c.input;
  }
}

}  // namespace
