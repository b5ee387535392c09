// Tokens of SQL text. A token keeps a view of its text in the source.
#pragma once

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
  PipeForward,  // |> between the operators of a pipe query
  Operator,     // any other operator of several characters: ?|, <->, @@, ~= ... (see the lexer)
  Other,  // any other character: only "not a query" statements may hold it
};

struct Token {
  // The one-byte fields sit around the two-byte keyword so that all of them fit in eight
  // bytes: the token stream is read many times over, and its size shows in parsing speed.
  TokenKind kind = TokenKind::End;
  QuoteStyle quote = QuoteStyle::None;
  Keyword keyword = Keyword::None;  // for unquoted words only
  StringKind string_kind = StringKind::Single;
  // Quoted identifiers: the text holds a doubled quote that must be undone.
  bool has_escape = false;
  // "..." read with backslash escapes (see the lexer): its \" stand for quotes.
  bool backslash_quote = false;
  // No whitespace or comment separates this token from the previous one.
  bool joined = false;
  // The whole token as written (quotes and prefixes included), a view of the source.
  std::string_view text;
  Position position;
};
static_assert(sizeof(Token) <= 8 + sizeof(std::string_view) + sizeof(Position));

// Dollar-quoted strings: the tag between the dollars.
inline std::string_view dollar_tag(const Token& token) {
  if (token.text.size() < 2) return {};
  return token.text.substr(1, token.text.find('$', 1) - 1);
}

// Strings and quoted identifiers: the part between the delimiters ("" for any other
// token).
inline std::string_view token_body(const Token& token) {
  if (token.kind != TokenKind::Word && token.kind != TokenKind::String) return {};
  if (token.text.size() < 2) return {};
  if (token.kind == TokenKind::Word) return token.text.substr(1, token.text.size() - 2);
  if (token.string_kind == StringKind::Verbatim) return token.text;
  size_t open = 1;
  size_t close = 1;
  switch (token.string_kind) {
    case StringKind::Single: case StringKind::Backslash: break;
    case StringKind::Unicode: open = 3; break;
    case StringKind::TripleSingle: case StringKind::TripleDouble: open = close = 3; break;
    case StringKind::Dollar: open = close = dollar_tag(token).size() + 2; break;
    default: open = 2; break;
  }
  if (token.text.size() < open + close) return {};
  return token.text.substr(open, token.text.size() - open - close);
}

}  // namespace sql
