// Data types: INT, DECIMAL(16, 2), DOUBLE PRECISION, TIMESTAMP(3) WITH TIME ZONE,
// ARRAY<STRUCT<a INT>>, MAP(VARCHAR, INT), INT[].
#include "sql/ascii_case.h"
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

// Only an unquoted word matches, compared without regard to case, so a quoted "double" is never
// taken for a type word.
bool word_is(const Ident& ident, std::string_view upper) {
  return ident.quote == QuoteStyle::None && equals_ignoring_case(ident.value, upper);
}

// The word that may continue a type name after the given one: DOUBLE PRECISION, ...
bool continues_name(const Ident& previous, const Token& next) {
  if (next.kind != TokenKind::Word || next.quote != QuoteStyle::None) return false;
  if (next.keyword == Keyword::Precision) return word_is(previous, "DOUBLE");
  if (next.keyword == Keyword::Varying) {
    return word_is(previous, "CHARACTER") || word_is(previous, "CHAR") || word_is(previous, "BIT") ||
           word_is(previous, "NCHAR");
  }
  // UNSIGNED INTEGER, SIGNED INT
  if (word_is(previous, "SIGNED") || word_is(previous, "UNSIGNED")) {
    // The next token is wrapped as an unquoted Ident (its quote was checked above) so that word_is
    // can test its text.
    const Ident word{next.text, QuoteStyle::None, next.position};
    return word_is(word, "INTEGER") || word_is(word, "INT") || word_is(word, "BIGINT");
  }
  return false;
}

bool takes_angle_args(const Ident& name) {
  return word_is(name, "ARRAY") || word_is(name, "STRUCT") || word_is(name, "MAP") || word_is(name, "LIST") ||
         word_is(name, "RANGE");
}

bool has_time_zone_suffix(const Ident& name) {
  return word_is(name, "TIMESTAMP") || word_is(name, "TIME");
}

}  // namespace

const DataType* Parser::parse_data_type() {
  Nest nest(*this);
  // fail records the error and returns nullptr, so the caller gets null with the message set.
  if (!is_name(peek(), NameRule::AnyWord)) return fail("a data type");
  auto* type = arena_.make<DataType>();
  type->position = peek().position;
  type->name = parse_object_name(NameRule::AnyWord);
  if (failed_) return nullptr;
  // The checks that follow look only at the name's final part, so a qualified pg_catalog.timestamp
  // still takes its time zone suffix.
  const Ident& last = type->name.parts.back();
  {
    Collector<Ident> words(idents_, arena_);
    // Each word is checked against the one just read. For UNSIGNED INTEGER, previous becomes
    // INTEGER, which nothing continues, so the loop stops after two words.
    Ident previous = last;
    while (continues_name(previous, peek())) {
      previous = ident_of(advance());
      words.push(previous);
    }
    type->words = words.finish();
  }
  if (at(TokenKind::LParen)) {
    advance();
    type->brackets = TypeBrackets::Parens;
    if (!parse_type_args(*type, TokenKind::RParen)) return nullptr;
  } else if (at(TokenKind::Lt) && type->name.parts.size() == 1 && takes_angle_args(last)) {
    advance();
    type->brackets = TypeBrackets::Angle;
    if (!parse_type_args(*type, TokenKind::Gt)) return nullptr;
  }
  // An optional LOCAL at offset 1 shifts TIME ZONE by one, so WITH LOCAL TIME ZONE takes four
  // words and WITH TIME ZONE three.
  size_t local = at(Keyword::Local, 1) ? 1 : 0;
  size_t suffix_words = 0;
  if (has_time_zone_suffix(last) && (at(Keyword::With) || at(Keyword::Without)) &&
      at(Keyword::Time, 1 + local) && at(Keyword::Zone, 2 + local)) {
    suffix_words = 3 + local;
  } else if (at_word("CHARACTER") && at(Keyword::Set, 1) && is_name(peek(2), NameRule::AnyWord)) {
    suffix_words = 3;  // CHAR CHARACTER SET utf8mb4
  } else if (at_word("CHARSET") && is_name(peek(1), NameRule::AnyWord)) {
    suffix_words = 2;
  }
  if (suffix_words > 0) {
    Collector<Ident> suffix(idents_, arena_);
    for (size_t i = 0; i < suffix_words; ++i) suffix.push(ident_of(advance()));
    type->suffix = suffix.finish();
  }
  Collector<std::string_view> dimensions(views_, arena_);
  // Only empty brackets or one number count as a dimension: INT[] gives one empty view, and
  // INT[3][4] gives "3" then "4"; other contents are left unread.
  while (at(TokenKind::LBracket) &&
         (at(TokenKind::RBracket, 1) || (at(TokenKind::Number, 1) && at(TokenKind::RBracket, 2)))) {
    advance();
    dimensions.push(at(TokenKind::Number) ? advance().text : std::string_view());
    advance();
  }
  type->dimensions = dimensions.finish();
  return type;
}

// Called after the opening bracket; reads up to and including the closing one.
bool Parser::parse_type_args(DataType& type, TokenKind close) {
  Collector<TypeArg> args(type_args_, arena_);
  // For '>' the close goes through accept_closing_angle, so in ARRAY<ARRAY<INT>> the inner list
  // leaves the '>>' token in place and the outer list then consumes it.
  auto closes = [&] { return close == TokenKind::Gt ? accept_closing_angle() : accept(close); };
  // An empty list, DECIMAL() or ARRAY<>, ends with no arguments.
  if (closes()) {
    type.args = args.finish();
    return true;
  }
  do {
    TypeArg arg;
    const Token& token = peek();
    if (token.kind == TokenKind::Number || token.kind == TokenKind::String) {
      arg.literal = advance().text;
    } else if (token.kind == TokenKind::Minus && at(TokenKind::Number, 1)) {
      const Token& sign = advance();
      arg.literal = span_text(sign, advance());
    } else {
      // A name followed by a word that does not continue it is a field: STRUCT<a INT> gives field
      // a of type INT, while DOUBLE PRECISION stays one type.
      if (is_name(token, NameRule::AnyWord) && peek(1).kind == TokenKind::Word &&
          !continues_name(ident_of(token), peek(1))) {
        arg.field = arena_.make<Ident>(ident_of(advance()));
      } else if (is_name(token, NameRule::AnyWord) && at(TokenKind::Colon, 1)) {
        arg.field = arena_.make<Ident>(ident_of(advance()));  // STRUCT<x: INT> (Spark)
        arg.colon = true;
        advance();
      }
      // The nested type goes through parse_data_type again, and each call opens its own Nest.
      arg.type = parse_data_type();
      if (failed_) return false;
      // OBJECT(a VARCHAR NOT NULL)
      if (at(Keyword::Not) && at(Keyword::Null, 1)) {
        advance();
        advance();
        arg.not_null = true;
      }
    }
    args.push(arg);
  } while (accept(TokenKind::Comma));
  // After the last argument the matching close must follow; otherwise the error names the bracket
  // that was expected.
  if (!closes()) {
    fail(close == TokenKind::Gt ? "'>'" : "')'");
    return false;
  }
  type.args = args.finish();
  return true;
}

}  // namespace sql::detail
