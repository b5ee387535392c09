// Tokens of SQL text. A token keeps a view of its text in the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sql/keyword.h"
#include "sql/position.h"
#include "sql/quoting.h"

namespace sql {

enum class TokenKind : uint8_t {
  End,
  Word,         // keyword or identifier; quoted identifiers too (see Token::quote)
  Number,
  String,       // see Token::string_kind
  Placeholder,  // ?, $1, $name
  LParen, RParen, LBracket, RBracket, LBrace, RBrace,
  Comma, Semicolon, Dot, Colon, DoubleColon, Assign, FatArrow,
  Star, Plus, Minus, Slash, DoubleSlash, Percent, Caret, DoubleStar,
  Eq, DoubleEq, NotEq, BangEq, Lt, Gt, LtEq, GtEq, Spaceship,
  Concat, Pipe, Amp, DoubleAmp, Tilde, TildeStar, BangTilde, BangTildeStar,
  Hash, ShiftLeft, ShiftRight, Arrow, LongArrow, HashArrow, HashLongArrow,
  AtArrow, ArrowAt, At, Question, Bang,
  Other,  // any other character: only "not a query" statements may hold it
};

struct Token {
  TokenKind kind = TokenKind::End;
  Keyword keyword = Keyword::None;  // for unquoted words only
  QuoteStyle quote = QuoteStyle::None;
  StringKind string_kind = StringKind::Single;
  // Quoted identifiers: the text holds a doubled quote that must be undone.
  bool has_escape = false;
  // No whitespace or comment separates this token from the previous one.
  bool joined = false;
  // The whole token as written (quotes and prefixes included).
  std::string_view text;
  // Strings and quoted identifiers: the part between the delimiters.
  std::string_view body;
  // Dollar-quoted strings: the tag between the dollars.
  std::string_view tag;
  size_t offset = 0;
  Position position;

  bool is(Keyword k) const { return keyword == k; }
};

}  // namespace sql
