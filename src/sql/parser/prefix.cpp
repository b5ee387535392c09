// Expressions that start an operand: literals, names, calls, parentheses, CASE, ...
#include <algorithm>
#include <initializer_list>

#include "sql/ascii_case.h"
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

// Lists the keyword types that can lead a quoted literal directly (DATE '...').
// parse_word_prefix's default case uses this list, and reads_as_literal uses it to demand a
// leading digit in a double-quoted body.
bool is_typed_string_type(Keyword keyword) {
  return keyword == Keyword::Date || keyword == Keyword::Time || keyword == Keyword::Timestamp ||
         keyword == Keyword::Timestamptz || keyword == Keyword::Datetime;
}

// Type names that are not keywords but lead a typed literal: NUMERIC '0', JSON '{}'.
bool is_literal_type_word(std::string_view word) {
  static constexpr std::string_view kTypes[] = {
      "NUMERIC", "DECIMAL", "BIGNUMERIC", "BIGDECIMAL", "JSON", "JSONB", "INT", "INTEGER", "BIGINT",
      "SMALLINT", "FLOAT", "REAL", "DOUBLE", "BOOLEAN", "BOOL", "UUID", "INET", "CIDR", "BYTES", "BYTEA",
      "TIMESTAMP_NTZ", "TIMESTAMP_LTZ", "TIMESTAMP_TZ", "TIMETZ", "INTERVAL_YEAR", "GEOGRAPHY", "GEOMETRY",
      "POINT", "VARCHAR", "CHAR", "TEXT", "STRING", "MONEY", "XML", "BOX", "LSEG", "POLYGON", "CIRCLE",
      "MACADDR", "TSVECTOR", "TSQUERY", "VARBIT", "HSTORE"};
  // The length bounds match the shortest entries ("INT", "XML", three letters) and the longest
  // ("TIMESTAMP_NTZ", thirteen), so most words are rejected before the list is scanned.
  if (word.size() < 3 || word.size() > 13) return false;
  return std::ranges::any_of(kTypes, [&](std::string_view type) { return equals_ignoring_case(word, type); });
}

// The string of a literal: a String token, or a "..." that follows a type name.
LiteralValue string_value(const Token& token) {
  LiteralValue value;
  value.kind = LiteralKind::String;
  // A Word token here is a double-quoted identifier that is being read as a string, so its kind is
  // recorded as Double rather than the token's own string kind.
  value.string_kind = token.kind == TokenKind::Word ? StringKind::Double : token.string_kind;
  value.text = token_body(token);
  // Only a dollar-quoted string carries a tag, and keeping it lets the literal keep its own
  // delimiter.
  if (token.string_kind == StringKind::Dollar) value.tag = dollar_tag(token);
  return value;
}

// A case-insensitive membership test over a short literal list; an empty list gives false.
bool is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view each : words) {
    if (equals_ignoring_case(word, each)) return true;
  }
  return false;
}

// Where "..." is a string (BigQuery, Spark), a type name may lead one: DATE "2024-01-01".
// Elsewhere the same text is a column and its alias, so the body decides: a date or a
// time starts with a digit, a number is one, JSON opens an object or an array.
bool reads_as_literal(const Token& type, std::string_view body) {
  // An empty body never reads as a literal, so DATE "" stays a column followed by its alias.
  if (body.empty()) return false;
  const char first = body.front();
  const bool digit = first >= '0' && first <= '9';
  if (is_typed_string_type(type.keyword) ||
      is_one_of(type.text, {"TIMESTAMP_NTZ", "TIMESTAMP_LTZ", "TIMESTAMP_TZ", "TIMETZ"})) {
    // Date and time types only check the first character: TIME "10:00" starts with '1' and is a
    // literal, while DATE "today" is a column with an alias.
    return digit;
  }
  // JSON bodies must open with '{' or '['. JSON "name" therefore stays a column and alias.
  if (is_one_of(type.text, {"JSON", "JSONB"})) return first == '{' || first == '[';
  // Type words outside these three groups never take a double-quoted literal, even though
  // typed_string_ahead lets them through.
  if (!is_one_of(type.text, {"NUMERIC", "DECIMAL", "BIGNUMERIC", "BIGDECIMAL", "INT", "INTEGER", "BIGINT",
                             "SMALLINT", "FLOAT", "REAL", "DOUBLE"})) {
    return false;
  }
  // A numeric body may hold only digits, '.', signs and exponent letters, and at least one digit.
  // "1.5e-3" passes; "-" fails for lack of a digit; "1,5" fails on the comma.
  bool any_digit = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      any_digit = true;
    } else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return false;
    }
  }
  return any_digit;
}

// Charsets that introduce a string with a space between (_utf8mb4 'abc'); any other
// _name introduces one only when joined to it (_x'abc'), as a column _x may take a
// string as its alias.
bool is_charset(std::string_view name) {
  // The names are compared without regard to case, and without the leading underscore, which
  // introducer_ahead strips before calling this.
  return is_one_of(name, {"utf8", "utf8mb3", "utf8mb4", "latin1", "latin2", "binary", "ascii", "ucs2", "utf16",
                          "utf16le", "utf32", "gbk", "gb18030", "big5", "sjis", "euckr", "cp1250", "cp1251",
                          "cp1256"});
}

}  // namespace

// Dispatches on the kind of the first token of an operand. Prefix operators read their operand at
// kPrecUnary, so only the next tight term is taken, and any other token kind fails with "an
// expression".
const Expr* Parser::parse_prefix() {
  const Token& token = peek();
  switch (token.kind) {
    case TokenKind::Number: {
      // The text comes from the token that was peeked before advancing, so a number keeps its
      // spelling exactly as written.
      auto* literal = make_node<Literal>(advance().position);
      literal->value.kind = LiteralKind::Number;
      literal->value.text = token.text;
      return literal;
    }
    case TokenKind::String:
      return parse_string_literal();
    case TokenKind::Placeholder:
    case TokenKind::Question:
    case TokenKind::Colon:
      return parse_placeholder();
    case TokenKind::LParen:
      return parse_parenthesized();
    case TokenKind::LBracket:
      return parse_array(false);
    case TokenKind::LBrace:
      return parse_dict(false);
    case TokenKind::Minus:
    case TokenKind::Plus:
    case TokenKind::Tilde:
    case TokenKind::Bang:
    case TokenKind::At: {
      auto* unary = make_node<Unary>(advance().position);
      // token is still the operator just consumed; Tilde is the only kind that reaches the default
      // branch, which makes it BitNot.
      switch (token.kind) {
        case TokenKind::Minus: unary->op = UnaryOp::Minus; break;
        case TokenKind::Plus: unary->op = UnaryOp::Plus; break;
        case TokenKind::Bang: unary->op = UnaryOp::Bang; break;
        case TokenKind::At: unary->op = UnaryOp::Abs; break;  // @ -5, @(x)
        default: unary->op = UnaryOp::BitNot; break;
      }
      unary->operand = parse_expr(kPrecUnary);
      return unary;
    }
    case TokenKind::Word:
      return parse_word_prefix();
    case TokenKind::Star:
      // A star is an operand only where unpack_ahead approves it; elsewhere it is an error here,
      // and a star meaning a column wildcard or multiplication is not read through this path.
      if (unpack_ahead()) {
        auto* unpack = make_node<Unary>(advance().position);
        unpack->op = UnaryOp::Unpack;
        unpack->operand = parse_expr(kPrecUnary);
        return unpack;
      }
      return fail("an expression");
    default:
      return fail("an expression");
  }
}

// ?, $1, @v; :name, :1, and psql's :'name' and :"name".
const Expr* Parser::parse_placeholder() {
  const Token& token = peek();
  // A colon is a placeholder only when the next token is joined to it and is an unquoted or
  // double-quoted word, a single-quoted string or a number. ": name" with a space, or :$x, fails.
  if (token.kind == TokenKind::Colon) {
    const Token& name = peek(1);
    const bool named = name.kind == TokenKind::Word &&
                       (name.quote == QuoteStyle::None || name.quote == QuoteStyle::Double);
    const bool quoted = name.kind == TokenKind::String && name.string_kind == StringKind::Single;
    if ((!named && !quoted && name.kind != TokenKind::Number) || !name.joined) return fail("an expression");
    // Both the colon and its name are consumed, and the text spans both tokens, so :'name' keeps
    // its quotes.
    advance();
    advance();
    auto* placeholder = make_node<Placeholder>(token.position);
    placeholder->text = span_text(token, name);
    return placeholder;
  }
  // ?, $1 and @v are single tokens whose text is the whole placeholder.
  auto* placeholder = make_node<Placeholder>(advance().position);
  placeholder->text = token.text;
  return placeholder;
}

// 'a', and 'a' 'b' (adjacent literals are one string), U&'...' UESCAPE '!'.
const Expr* Parser::parse_string_literal() {
  // The first string is consumed at once; the references below still name that first token, not
  // whatever follows it.
  const Token& token = advance();
  auto* literal = make_node<Literal>(token.position);
  literal->value = string_value(token);
  // UESCAPE is taken only after a U&'...' string and only when a string follows it; that string's
  // body becomes the escape character.
  if (token.string_kind == StringKind::Unicode && at_word("UESCAPE") && at(TokenKind::String, 1)) {
    advance();
    literal->value.uescape = token_body(advance());
  }
  // A lone string, or a dollar-quoted one, is returned as a plain Literal. Dollar strings never
  // join adjacent strings, neither as the first part nor, by the loop's condition, as a later one.
  if (!at(TokenKind::String) || token.string_kind == StringKind::Dollar) return literal;
  NodeList<Expr> parts(*this);
  parts.push(literal);
  // 'a' 'b' 'c' yields an AdjacentStrings node with three Literal parts, positioned at the first
  // string.
  while (at(TokenKind::String) && peek().string_kind != StringKind::Dollar) {
    auto* part = make_node<Literal>(peek().position);
    part->value = string_value(advance());
    parts.push(part);
  }
  auto* adjacent = make_node<AdjacentStrings>(token.position);
  adjacent->parts = parts.finish();
  return adjacent;
}

// A type name, then a string: DATE '...', NUMERIC '0', TIMESTAMP WITH TIME ZONE '...',
// TIMESTAMP(3) '...'.
bool Parser::typed_string_ahead() const {
  // A pure lookahead that consumes nothing. A quoted word is never a type. Otherwise the word must
  // be a type keyword, or a non-keyword listed in is_literal_type_word.
  const Token& token = peek();
  if (token.quote != QuoteStyle::None) return false;
  if (!is_typed_string_type(token.keyword) && !(token.keyword == Keyword::None && is_literal_type_word(token.text))) {
    return false;
  }
  size_t ahead = 1;
  // The optional "(n)", PRECISION and WITH/WITHOUT TIME ZONE are skipped in order. For
  // TIMESTAMP(3) WITH TIME ZONE '...' the literal is at offset 1 + 3 + 3 = 7; for DOUBLE PRECISION
  // '1' it is at offset 2.
  if (at(TokenKind::LParen, ahead) && at(TokenKind::Number, ahead + 1) && at(TokenKind::RParen, ahead + 2)) ahead += 3;
  if (at_word("PRECISION", ahead)) ++ahead;
  if ((at(Keyword::With, ahead) || at(Keyword::Without, ahead)) && at(Keyword::Time, ahead + 1) &&
      at(Keyword::Zone, ahead + 2)) {
    ahead += 3;
  }
  const Token& literal = peek(ahead);
  if (literal.kind == TokenKind::Word) {
    // A double-quoted word counts only without escapes and when its body reads as a literal of
    // this type. An unquoted word never counts.
    return literal.quote == QuoteStyle::Double && !literal.has_escape && reads_as_literal(token, token_body(literal));
  }
  // Any non-dollar string counts, whatever its body.
  return literal.kind == TokenKind::String && literal.string_kind != StringKind::Dollar;
}

// Builds a one-word DataType from the current token and consumes it. The position is read before
// advancing, and the name is a one-part span over a single arena Ident.
const DataType* Parser::parse_type_word() {
  auto* type = arena_.make<DataType>();
  type->position = peek().position;
  auto* name = arena_.make<Ident>(ident_of(advance()));
  type->name = ObjectName{std::span<const Ident>(name, 1)};
  return type;
}

// _utf8mb4'abc', _binary X'41', _latin1 'x': a string with a charset introducer.
const Expr* Parser::parse_introduced_string() {
  // Returns nullptr when failed_ is already set once the nested level is entered, before any token
  // is consumed. The introducer flag marks the charset word, stored as the type, as a charset
  // rather than a type name.
  auto* typed = make_node<TypedString>(peek().position);
  Nest type_level(*this);  // the charset is a node below the literal, as a type is
  if (failed_) return nullptr;
  typed->type = parse_type_word();
  typed->introducer = true;
  typed->value = string_value(advance());
  return typed;
}

// At least two characters are required, so a bare "_" is never an introducer. Only plain,
// backslash, hex, bit and national strings may follow.
bool Parser::introducer_ahead() const {
  const Token& token = peek();
  const Token& next = peek(1);
  if (token.text.size() < 2 || token.text[0] != '_' || next.kind != TokenKind::String) return false;
  switch (next.string_kind) {
    case StringKind::Single: case StringKind::Backslash: case StringKind::Hex: case StringKind::Bit:
    case StringKind::National:
      // A string joined to the word always makes an introducer. With a space, only a known charset
      // does: _utf8mb4 'abc' introduces, while _x 'abc' stays column _x with an alias.
      return next.joined || is_charset(token.text.substr(1));
    default:
      return false;
  }
}

// STRUCT<a INT64>(1), ARRAY<INT64>[1, 2], RANGE<DATE> '[2024-01-01, 2024-02-01)'
const Expr* Parser::parse_typed_constructor() {
  // A tentative parse. After the data type, a '(' must follow, or a non-dollar string, or a '['
  // when the type began with ARRAY. Otherwise the checkpoint is restored and nullptr tells the
  // caller to try other readings.
  Checkpoint point = checkpoint();
  const Token& start = peek();
  const DataType* type = parse_data_type();
  const bool literal = at(TokenKind::String) && peek().string_kind != StringKind::Dollar;
  if (failed_ || !(at(TokenKind::LParen) || literal || (at(TokenKind::LBracket) && start.keyword == Keyword::Array))) {
    restore(point);
    return nullptr;
  }
  // RANGE<DATE> '...' becomes a TypedString carrying the full parsed type.
  if (literal) {
    auto* typed = make_node<TypedString>(start.position);
    typed->type = type;
    typed->value = string_value(advance());
    return typed;
  }
  if (at(TokenKind::LBracket)) {
    // parse_array(true) takes the position of the token before '[', which is the type's closing
    // '>'. It is reset here to the start of the type.
    auto* array = static_cast<Array*>(const_cast<Expr*>(parse_array(true)));
    if (!array) return nullptr;
    array->position = start.position;
    array->type = type;
    return array;
  }
  // STRUCT<...>(...) becomes a call named by the type's first word, with the full type kept in
  // constructor_type. parse_function_args reads the arguments after the '(' is consumed.
  auto* function = make_node<Function>(start.position);
  Collector<Ident> name(idents_, arena_);
  name.push(ident_of(start));
  function->name = ObjectName{name.finish()};
  function->constructor_type = type;
  advance();  // (
  if (!parse_function_args(*function)) return nullptr;
  return function;
}

// MATCH (a, b) AGAINST ('text' [IN BOOLEAN MODE | ...]); nullptr when no AGAINST
// follows the columns (match(...) is then an ordinary call).
const Expr* Parser::parse_match_against() {
  // Scans by peeking from the '(' after MATCH until its parentheses balance. For MATCH (a, (b))
  // AGAINST the depth goes 1, 2, 1, 0, and ahead then points at AGAINST. Reaching the end of
  // input, or finding no AGAINST, returns nullptr with nothing consumed.
  size_t ahead = 1;
  int depth = 0;
  do {
    if (at(TokenKind::LParen, ahead)) ++depth;
    if (at(TokenKind::RParen, ahead)) --depth;
    if (at(TokenKind::End, ahead)) return nullptr;
    ++ahead;
  } while (depth > 0);
  if (!at_word("AGAINST", ahead)) return nullptr;
  auto* match = make_node<MatchAgainst>(advance().position);
  advance();  // (
  match->columns = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  advance();  // AGAINST
  if (!expect(TokenKind::LParen, "'('")) return nullptr;
  // The search string is parsed at kPrecLike, and whatever words follow it up to ')' are taken
  // verbatim below as the modifier.
  match->against = parse_expr(kPrecLike);
  if (failed_) return nullptr;
  size_t first = pos_;
  while (at(TokenKind::Word) && !at(TokenKind::RParen)) advance();
  // The modifier is stored in upper case only when at least one word was consumed; otherwise it
  // stays unset.
  if (pos_ > first) match->modifier = upper_words(first, pos_);
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return match;
}

// Reads an operand that begins with a word. A quoted word is always a name. Contextual forms are
// tried only for non-keywords not followed by ',' or '.', so a column called prior or binary in a
// list or qualified name stays a name.
const Expr* Parser::parse_word_prefix() {
  const Token& token = peek();
  if (token.quote != QuoteStyle::None) return parse_name_expr();
  const Token& next = peek(1);
  bool call = next.kind == TokenKind::LParen;
  if (token.keyword == Keyword::None && next.kind != TokenKind::Comma && next.kind != TokenKind::Dot) {
    // PRIOR is an operator only inside CONNECT BY, where in_connect_by_ counts the nesting.
    // CONNECT_BY_ROOT needs a column word after it.
    if ((in_connect_by_ > 0 && at_word("PRIOR") && (is_name(next, NameRule::Column) || call)) ||
        (next.kind == TokenKind::Word && at_word("CONNECT_BY_ROOT") && is_name(next, NameRule::Column))) {
      auto* unary = make_node<Unary>(advance().position);
      // The two words are told apart by length: "PRIOR" has five letters and CONNECT_BY_ROOT
      // fifteen.
      unary->op = token.text.size() == 5 ? UnaryOp::Prior : UnaryOp::ConnectByRoot;
      unary->operand = parse_expr(kPrecUnary);
      return unary;
    }
    // STRUCT< tries a constructor. A nullptr without failure means the checkpoint was restored,
    // and parsing goes on as for any word.
    if (next.kind == TokenKind::Lt && at_word("STRUCT")) {
      if (const Expr* constructor = parse_typed_constructor()) return constructor;
      if (failed_) return nullptr;
    }
    if (call && at_word("MATCH")) {
      if (const Expr* match = parse_match_against()) return match;
      if (failed_) return nullptr;
    }
    if (call && at_word("CONVERT") && convert_type_ahead()) return parse_convert();
    // RUNNING last(x) in MATCH_RECOGNIZE: a word and then '(' must follow.
    if (next.kind == TokenKind::Word && at(TokenKind::LParen, 2) && at_word("RUNNING")) return parse_running_or_final();
    // BINARY is MySQL's prefix only when an operand follows that is not '(', so BINARY(x) stays a
    // call.
    if (starts_operand(next) && next.kind != TokenKind::LParen && at_word("BINARY")) {
      auto* binary = make_node<Unary>(advance().position);  // BINARY 'A%' (MySQL)
      binary->op = UnaryOp::Binary;
      binary->operand = parse_expr(kPrecUnary);
      return binary;
    }
    // A string within the next few tokens is rare: the type words are looked up only then.
    bool string_near = next.kind == TokenKind::String ||
                       (next.kind == TokenKind::LParen && at(TokenKind::String, 4)) ||
                       (next.kind == TokenKind::Word && (next.quote == QuoteStyle::Double ||
                                                         at(TokenKind::String, 2) || at(TokenKind::String, 4)));
    // string_near looks for a string where a type form would put one: offset 1 for TYPE 'x',
    // offset 4 after TYPE ( n ), offset 2 after a two-word type, and offset 4 after a four-word
    // type such as TIMESTAMP_TZ WITH TIME ZONE. The costlier checks run only when it holds.
    if (string_near && token.text[0] == '_' && introducer_ahead()) return parse_introduced_string();
    if (string_near && typed_string_ahead()) return parse_typed_string();
  }
  // Keywords are handled here, and so are non-keywords that matched none of the contextual forms
  // above.
  switch (token.keyword) {
    // These reserved words are names only where keyword_is_name allows it. Otherwise they break to
    // the special-form and name checks below, which fail for a word that cannot be a column.
    case Keyword::End: case Keyword::All: case Keyword::Values: case Keyword::Order: case Keyword::Group:
      // MySQL's VALUES(a) in ON DUPLICATE KEY UPDATE is a call: no VALUES list stands there.
      if (keyword_is_name() || (token.keyword == Keyword::Values && call)) return parse_name_expr();
      break;
    case Keyword::Null:
    case Keyword::True:
    case Keyword::False: {
      auto* literal = make_node<Literal>(advance().position);
      // NULL gets the Null kind with boolean false, and TRUE and FALSE keep their text as written.
      literal->value.kind = token.keyword == Keyword::Null ? LiteralKind::Null : LiteralKind::Boolean;
      literal->value.boolean = token.keyword == Keyword::True;
      literal->value.text = token.text;
      return literal;
    }
    case Keyword::Not: {
      auto* unary = make_node<Unary>(advance().position);
      unary->op = UnaryOp::Not;
      // NOT reads its operand at kPrecNot rather than kPrecUnary, so a wider expression is negated
      // than for the symbol operators.
      unary->operand = parse_expr(kPrecNot);
      return unary;
    }
    case Keyword::Case:
      return keyword_is_name() ? parse_name_expr() : parse_case();
    case Keyword::Cast:
      if (call) return parse_cast(CastKind::Cast);
      break;
    case Keyword::TryCast:
      if (call) return parse_cast(CastKind::TryCast);
      break;
    case Keyword::SafeCast:
      if (call) return parse_cast(CastKind::SafeCast);
      break;
    case Keyword::Exists:
      // EXISTS is a subquery test only when a query starts right after its '('. The keyword and
      // the '(' are both consumed before parse_query runs.
      if (call && query_ahead(2)) {
        auto* exists = make_node<Exists>(advance().position);
        advance();
        exists->query = parse_query();
        if (!expect(TokenKind::RParen, "')'")) return nullptr;
        return exists;
      }
      break;
    case Keyword::Interval:
      // A column named interval: interval * 2, t.interval, interval AS i
      return starts_expression(next) ? parse_interval() : parse_name_expr();
    case Keyword::Array:
      // ARRAY is consumed first, so parse_array(true) sees '[' and takes its position from the
      // ARRAY token before it.
      if (next.kind == TokenKind::LBracket) {
        advance();
        return parse_array(true);
      }
      if (next.kind == TokenKind::Lt) {
        if (const Expr* constructor = parse_typed_constructor()) return constructor;
        if (failed_) return nullptr;
      }
      break;
    case Keyword::Map:
      // MAP{...} is consumed in the same way, so parse_dict(true) takes its position from MAP.
      if (next.kind == TokenKind::LBrace) {
        advance();
        return parse_dict(true);
      }
      if (next.kind == TokenKind::LBracket) {  // MAP[ARRAY[...], ARRAY[...]]
        advance();
        // MAP[keys, values] is read as a keyword array flagged as a map; a failed array parse
        // gives nullptr.
        auto* map = static_cast<Array*>(const_cast<Expr*>(parse_array(true)));
        if (map) map->map = true;
        return map;
      }
      break;
    case Keyword::Final:
      // MATCH_RECOGNIZE's FINAL last(x), RUNNING count(*)
      if (next.kind == TokenKind::Word && at(TokenKind::LParen, 2)) return parse_running_or_final();
      break;
    case Keyword::Range:
      if (next.kind == TokenKind::Lt) {  // RANGE<DATE> '[...)'
        if (const Expr* constructor = parse_typed_constructor()) return constructor;
        if (failed_) return nullptr;
      }
      break;
    case Keyword::Next:
      // NEXT VALUE FOR needs all three words; NEXT alone falls through to be a name.
      if (at_word("VALUE", 1) && at(Keyword::For, 2)) return parse_next_value();
      break;
    case Keyword::Lambda:
      // LAMBDA is the keyword form only when a column word follows and then ':' or ','. Otherwise
      // LAMBDA may still be read as a name.
      if (is_name(next, NameRule::Column) &&
          (at(TokenKind::Colon, 2) || at(TokenKind::Comma, 2))) {
        return parse_lambda_keyword();
      }
      break;
    default:
      // DATE '...' and the other keyword types, when typed_string_ahead confirms a literal
      // follows.
      if (is_typed_string_type(token.keyword) && typed_string_ahead()) return parse_typed_string();
      break;
  }
  if (call) {
    // Any word followed by '(' may be a special form. A nullptr without failure falls through to
    // an ordinary name or call.
    if (const Expr* special = parse_special_form(token)) return special;
    if (failed_) return nullptr;
  }
  // A keyword that cannot be a column name fails here; anything else is a name, a qualified name
  // or a call.
  if (!is_name(token, NameRule::Column)) return fail("an expression");
  return parse_name_expr();
}

const Expr* Parser::parse_running_or_final() {
  auto* unary = make_node<Unary>(peek().position);
  // The position is taken before the word is consumed; only the FINAL keyword gives Final, and any
  // other word gives Running.
  unary->op = advance().keyword == Keyword::Final ? UnaryOp::Final : UnaryOp::Running;
  unary->operand = parse_expr(kPrecUnary);
  return failed_ ? nullptr : unary;
}

// a, a.b.c, or a call: f(...), schema.f(...)
const Expr* Parser::parse_name_expr() {
  // The position is taken before the name is parsed, so it covers the whole qualified name.
  Position position = peek().position;
  ObjectName name = parse_object_name(NameRule::AnyWord);
  if (failed_) return nullptr;
  // The (+) marker is checked before a call, so a.x(+) marks an outer-join column instead of
  // calling x with a '+' argument. All three tokens are consumed, and the operand is an Identifier
  // or a CompoundIdentifier by the number of parts.
  if (at(TokenKind::LParen) && at(TokenKind::Plus, 1) && at(TokenKind::RParen, 2)) {
    // a.x = b.x(+)
    auto* marked = make_node<Unary>(position);
    marked->op = UnaryOp::OuterJoin;
    advance();
    advance();
    advance();
    if (name.parts.size() == 1) {
      auto* identifier = make_node<Identifier>(position);
      identifier->ident = name.parts.front();
      marked->operand = identifier;
    } else {
      auto* compound = make_node<CompoundIdentifier>(position);
      compound->parts = name.parts;
      marked->operand = compound;
    }
    return marked;
  }
  // A name followed by '(' becomes a call through parse_function, which receives the full
  // qualified name.
  if (at(TokenKind::LParen)) return parse_function(name);
  if (name.parts.size() == 1) {
    auto* identifier = make_node<Identifier>(position);
    identifier->ident = name.parts.front();
    return identifier;
  }
  auto* compound = make_node<CompoundIdentifier>(position);
  compound->parts = name.parts;
  return compound;
}

// ( expr ), ( a, b ), ( query ), and "((SELECT 1) UNION (SELECT 2))", which opens
// like a nested expression but continues as a query.
const Expr* Parser::parse_parenthesized() {
  const Token& open = peek();
  // A query keyword right after '(' makes a subquery outright, with no checkpoint.
  if (query_ahead(1)) {
    advance();
    auto* subquery = make_node<Subquery>(open.position);
    subquery->query = parse_query();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return subquery;
  }
  // "((SELECT 1) UNION ...)" is tried as a query first. It counts only if parsing succeeds and ')'
  // follows; otherwise query_failed receives the checkpoint, and the tokens are then read as an
  // expression.
  if (parenthesized_query_ahead(1) && may_try_query()) {
    Checkpoint point = checkpoint();
    advance();
    const Query* query = parse_query();
    if (!failed_ && accept(TokenKind::RParen)) {
      auto* subquery = make_node<Subquery>(open.position);
      subquery->query = query;
      return subquery;
    }
    query_failed(point);
  }
  advance();
  // "()" is an empty Tuple.
  if (at(TokenKind::RParen)) {
    advance();
    return make_node<Tuple>(open.position);
  }
  const Expr* first = parse_expr();
  if (failed_) return nullptr;
  const Ident* alias = nullptr;
  // (1 AS one) takes an alias only when the name is followed directly by ')'.
  if (at(Keyword::As) && is_name(peek(1), NameRule::AnyWord) && at(TokenKind::RParen, 2)) {
    advance();
    alias = arena_.make<Ident>(ident_of(advance()));  // (1 AS one)
  }
  // A single expression in parentheses becomes Nested, keeping the parentheses in the tree.
  if (accept(TokenKind::RParen)) {
    auto* nested = make_node<Nested>(open.position);
    nested->inner = first;
    nested->alias = alias;
    // (f(x)) OVER (...): the window is the call's, and renders inside the parentheses.
    const auto* call = as<Function>(first);
    // A window is attached only to a call that has no OVER clause or window name of its own yet.
    if (call && !call->over && !call->over_name && at(Keyword::Over)) parse_function_tail(const_cast<Function&>(*call));
    return failed_ ? nullptr : nested;
  }
  // After the first expression only ')' or ',' may follow.
  if (!at(TokenKind::Comma)) return fail("')' or ','");
  NodeList<Expr> items(*this);
  items.push(first);
  // A trailing comma is accepted: (a, b,) has two items, and (a,) is a one-item Tuple, which sets
  // it apart from Nested (a).
  while (accept(TokenKind::Comma) && !at(TokenKind::RParen)) {
    const Expr* item = parse_expr();
    if (!item) return nullptr;
    items.push(item);
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  auto* tuple = make_node<Tuple>(open.position);
  tuple->items = items.finish();
  return tuple;
}

const Expr* Parser::parse_case() {
  // An operand is read only when WHEN does not follow CASE directly. CASE x WHEN 1 THEN ...
  // compares x, while CASE WHEN ... tests conditions.
  auto* node = make_node<Case>(advance().position);
  if (!at(Keyword::When)) node->operand = parse_expr();
  NodeList<WhenClause> whens(*this);
  while (accept(Keyword::When)) {
    auto* when = arena_.make<WhenClause>();
    when->condition = parse_expr();
    if (!expect(Keyword::Then)) return nullptr;
    when->result = parse_expr();
    if (failed_) return nullptr;
    whens.push(when);
  }
  // At least one WHEN is required: CASE END fails with "WHEN". ELSE is optional, but END is always
  // expected.
  if (whens.size() == 0) return fail("WHEN");
  node->whens = whens.finish();
  if (accept(Keyword::Else)) node->otherwise = parse_expr();
  if (!expect(Keyword::End)) return nullptr;
  return node;
}

// CAST(x AS type); without AS, as ClickHouse's CAST(x, 'String'), an ordinary call.
const Expr* Parser::parse_cast(CastKind kind) {
  // open_special_form reads the call's opening and its first argument. Without AS the form is
  // finished as an ordinary call from that name and first argument.
  const auto start = open_special_form();
  if (!start) return nullptr;
  if (!at(Keyword::As)) return finish_call(*start->name, start->first, start->first_levels);
  auto* cast = make_node<Cast>(start->name->position);
  cast->cast = kind;
  cast->expr = start->first;
  if (!expect(Keyword::As)) return nullptr;
  cast->type = parse_data_type();
  // FORMAT after the type is optional and is tried only while no failure is pending.
  if (!failed_ && accept_word("FORMAT")) cast->format = parse_expr();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return cast;
}

namespace {

// Units of intervals: each of the standard fields, singular and plural, the fields
// EXTRACT knows, MySQL's compound units and the common abbreviations (of two letters
// or more: a single letter after a value is more likely an alias).
bool is_interval_unit(std::string_view word) {
  static constexpr std::string_view kUnits[] = {
      "YEAR", "YEARS", "QUARTER", "QUARTERS", "MONTH", "MONTHS", "WEEK", "WEEKS", "DAY", "DAYS", "HOUR", "HOURS",
      "MINUTE", "MINUTES", "SECOND", "SECONDS", "MILLISECOND", "MILLISECONDS", "MICROSECOND", "MICROSECONDS",
      "NANOSECOND", "NANOSECONDS", "DECADE", "DECADES", "CENTURY", "CENTURIES", "MILLENNIUM", "MILLENNIA",
      "MILLENIUM", "EPOCH", "DOW", "DOY", "ISODOW", "ISOYEAR", "ISOWEEK", "DAYOFWEEK", "DAYOFYEAR", "DAYOFMONTH",
      "WEEKDAY", "WEEKOFYEAR", "JULIAN", "TIMEZONE", "TIMEZONE_HOUR", "TIMEZONE_MINUTE",
      "YEAR_MONTH", "DAY_HOUR", "DAY_MINUTE", "DAY_SECOND", "DAY_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND",
      "HOUR_MICROSECOND", "MINUTE_SECOND", "MINUTE_MICROSECOND", "SECOND_MICROSECOND",
      "YY", "YYY", "YYYY", "YR", "YRS", "QTR", "QTRS", "MM", "MON", "MONS", "MTH", "MTHS", "WK", "WKS", "DD", "DY",
      "DW", "HH", "HH12", "HH24", "HR", "HRS", "MI", "MIN", "MINS", "SEC", "SECS", "MS", "MSEC", "MSECS", "US",
      "USEC", "USECS", "NS", "NSEC", "NSECS"};
  // The length bounds match the shortest entries (two-letter abbreviations) and the longest,
  // "MINUTE_MICROSECOND" and "SECOND_MICROSECOND", each eighteen letters.
  if (word.size() < 2 || word.size() > 18) return false;
  for (std::string_view unit : kUnits) {
    if (equals_ignoring_case(word, unit)) return true;
  }
  return false;
}

bool is_unit(const Token& token) {
  // Only an unquoted word can be a unit, so "day" in quotes stays a name.
  return token.kind == TokenKind::Word && token.quote == QuoteStyle::None && is_interval_unit(token.text);
}

// A token after which an operand has ended (so a unit word there is no operand itself).
bool ends_operand(const Token& token) {
  // Words, numbers, strings, placeholders and closing brackets can end an operand. In INTERVAL a +
  // b DAY, DAY follows the word b and so counts as the unit.
  switch (token.kind) {
    case TokenKind::Word: case TokenKind::Number: case TokenKind::String: case TokenKind::Placeholder:
    case TokenKind::RParen: case TokenKind::RBracket:
      return true;
    default:
      return false;
  }
}

// Reserved words that may stand inside an interval's value.
bool continues_value(Keyword keyword) {
  // The scan for a unit continues past these reserved words, because they may form part of the
  // interval's value, such as a CASE expression or IS NULL.
  switch (keyword) {
    case Keyword::Is: case Keyword::In: case Keyword::Not: case Keyword::Between: case Keyword::Like:
    case Keyword::Ilike: case Keyword::Null: case Keyword::True: case Keyword::False: case Keyword::Case:
    case Keyword::When: case Keyword::Then: case Keyword::Else: case Keyword::End: case Keyword::Interval:
    case Keyword::Collate:
      return true;
    default:
      return false;
  }
}

// How far a look for a unit goes: interval values are short.
constexpr size_t kUnitLookahead = 64;

}  // namespace

// Does a unit end the interval value that starts here (INTERVAL a + b DAY)? Then the
// value is a whole expression; otherwise only a term (INTERVAL '1 day' + x).
bool Parser::unit_ends_interval_value() const {
  // Peeks at most kUnitLookahead tokens from the first token of the value, and depth counts the
  // open brackets. For INTERVAL a + b DAY it reaches DAY after b and returns true. For INTERVAL '1
  // day' + x FROM t it stops at FROM and returns false.
  int depth = 0;
  for (size_t ahead = 0; ahead < kUnitLookahead; ++ahead) {
    const Token& token = peek(ahead);
    switch (token.kind) {
      case TokenKind::LParen: case TokenKind::LBracket: case TokenKind::LBrace: ++depth; break;
      case TokenKind::RParen: case TokenKind::RBracket: case TokenKind::RBrace:
        // A closing bracket at depth 0 belongs to an enclosing group, so the value ends with no
        // unit.
        if (depth-- == 0) return false;
        break;
      case TokenKind::Comma: case TokenKind::Semicolon:
        // A top-level comma or semicolon ends the value.
        if (depth == 0) return false;
        break;
      case TokenKind::End: return false;
      case TokenKind::Word:
        if (depth > 0) break;
        // ahead > 0 stops the first token from counting, so the value is never a bare unit word. A
        // unit inside brackets is skipped, since depth > 0 breaks out before this test.
        if (ahead > 0 && is_unit(token) && ends_operand(peek(ahead - 1))) return true;
        // An unquoted reserved word that may not stand as an alias, and is not one that continues
        // a value, ends the scan with no unit found.
        if (token.quote == QuoteStyle::None && reserved_as_alias(token.keyword) && !continues_value(token.keyword)) {
          return false;
        }
        break;
      default: break;
    }
  }
  return false;
}

// A unit word and its optional precision: DAY, SECOND (3)
const Ident* Parser::parse_interval_unit(std::string_view& precision) {
  // Returns nullptr without consuming anything when no unit stands here. precision is written only
  // when "(n)" follows; otherwise the caller's value is left as it was.
  if (!is_unit(peek())) return nullptr;
  auto* unit = arena_.make<Ident>(ident_of(advance()));
  if (at(TokenKind::LParen) && at(TokenKind::Number, 1) && at(TokenKind::RParen, 2)) {
    advance();
    precision = advance().text;
    advance();
  }
  return unit;
}

// INTERVAL value [unit [(p)] [TO unit [(p)]]], and Spark's further parts:
// INTERVAL 1 YEAR 2 MONTHS, INTERVAL -2 HOUR '3' MINUTE.
const Expr* Parser::parse_interval() {
  auto* interval = make_node<Interval>(advance().position);
  // The chosen precedence decides how much of the value is read before the unit: the whole a + b,
  // or only the leading term.
  interval->value = parse_expr(unit_ends_interval_value() ? kPrecAnd : kPrecAdd);
  if (failed_) return nullptr;
  const Ident* unit = parse_interval_unit(interval->precision);
  if (!unit) return interval;
  interval->unit = unit->value;
  // After TO a unit is required: INTERVAL '1' DAY TO fails. A TO range ends the interval, so no
  // further parts follow it.
  if (accept(Keyword::To)) {
    const Ident* to = parse_interval_unit(interval->to_precision);
    if (!to) return fail("an interval unit");
    interval->to_unit = to->value;
    return interval;
  }
  // A further part is an optional sign, a number or string, and then a unit. In INTERVAL 1 YEAR 2
  // MONTHS this holds at "2 MONTHS", and at "-2 HOUR", where the sign moves the check one token
  // on.
  auto part_ahead = [&] {
    size_t sign = at(TokenKind::Minus) || at(TokenKind::Plus) ? 1 : 0;
    return (at(TokenKind::Number, sign) || at(TokenKind::String, sign)) && is_unit(peek(sign + 1));
  };
  if (!part_ahead()) return interval;
  NodeList<IntervalPart> parts(*this);
  while (part_ahead()) {
    auto* part = arena_.make<IntervalPart>();
    // Each part's value is read at kPrecAdd, and its precision is read into a local that is then
    // dropped.
    part->value = parse_expr(kPrecAdd);
    if (failed_) return nullptr;
    std::string_view precision;
    part->unit = parse_interval_unit(precision)->value;
    parts.push(part);
  }
  interval->more = parts.finish();
  return interval;
}

const Expr* Parser::parse_typed_string() {
  // Relies on typed_string_ahead having found the literal. A string or double-quoted word right
  // after the type word means a one-word type. Otherwise the full data type is parsed, so that
  // (3), PRECISION or WITH TIME ZONE is consumed.
  auto* typed = make_node<TypedString>(peek().position);
  Nest type_level(*this);  // the type is a node below the literal
  if (failed_) return nullptr;
  if (at(TokenKind::String, 1) || (at(TokenKind::Word, 1) && peek(1).quote == QuoteStyle::Double)) {
    typed->type = parse_type_word();
  } else {
    typed->type = parse_data_type();
    if (failed_) return nullptr;
  }
  // The token after the type is the literal itself.
  typed->value = string_value(advance());
  return typed;
}

const Expr* Parser::parse_array(bool keyword) {
  auto* array = make_node<Array>(peek().position);
  array->keyword = keyword;
  // With the keyword form the node starts at the token before '[', which is ARRAY or MAP.
  if (keyword) array->position = tokens_[pos_ - 1].position;
  const Token& open = advance();  // [
  // Plain brackets read the first element themselves, so a FOR after it turns the list into a
  // comprehension. [] leaves the items empty.
  if (!keyword && !at(TokenKind::RBracket)) {
    const Expr* first = parse_expr();
    if (failed_) return nullptr;
    if (at(Keyword::For)) return parse_list_comprehension(open, first);
    NodeList<Expr> items(*this);
    items.push(first);
    // A trailing comma is accepted: [1, 2,] has two items.
    while (accept(TokenKind::Comma) && !at(TokenKind::RBracket)) {
      const Expr* item = parse_expr();
      if (!item) return nullptr;
      items.push(item);
    }
    array->items = items.finish();
  } else if (!at(TokenKind::RBracket)) {
    // The keyword form takes a plain list with no comprehension.
    array->items = parse_expr_list();
  }
  if (!expect(TokenKind::RBracket, "']'")) return nullptr;
  return array;
}

// [element FOR x[, i] IN source [IF condition]]
const Expr* Parser::parse_list_comprehension(const Token& open, const Expr* element) {
  // The element was already parsed by parse_array; this starts at FOR. One or more comma-separated
  // variables are read, then IN and the source, then an optional IF condition, and ']' is
  // required.
  auto* comprehension = make_node<ListComprehension>(open.position);
  comprehension->element = element;
  advance();  // FOR
  Collector<Ident> variables(idents_, arena_);
  do {
    auto variable = parse_ident(NameRule::Column);
    if (!variable) return nullptr;
    variables.push(*variable);
  } while (accept(TokenKind::Comma));
  comprehension->variables = variables.finish();
  if (!expect(Keyword::In)) return nullptr;
  comprehension->source = parse_expr();
  if (!failed_ && accept_word("IF")) comprehension->condition = parse_expr();
  if (failed_ || !expect(TokenKind::RBracket, "']'")) return nullptr;
  return comprehension;
}

const Expr* Parser::parse_dict(bool map) {
  auto* dict = make_node<Dict>(peek().position);
  dict->map = map;
  // With MAP the node starts at the MAP keyword before '{'.
  if (map) dict->position = tokens_[pos_ - 1].position;
  advance();  // {
  NodeList<DictEntry> entries(*this);
  if (!at(TokenKind::RBrace)) {
    do {
      auto* entry = arena_.make<DictEntry>();
      // Raising the counter while the key is parsed makes ':' end the key. The counter form allows
      // nested dictionaries, and the value is parsed at the outer level again.
      ++colon_is_separator_;
      entry->key = parse_expr();
      --colon_is_separator_;
      if (!expect(TokenKind::Colon, "':'")) return nullptr;
      entry->value = parse_expr();
      if (failed_) return nullptr;
      entries.push(entry);
    } while (accept(TokenKind::Comma) && !at(TokenKind::RBrace));
  }
  if (!expect(TokenKind::RBrace, "'}'")) return nullptr;
  dict->entries = entries.finish();
  return dict;
}

// LAMBDA x, y: body
const Expr* Parser::parse_lambda_keyword() {
  // Consumes LAMBDA, then one or more comma-separated parameters, then ':', then the body.
  // parse_word_prefix enters here only after seeing a name followed by ':' or ','.
  auto* lambda = make_node<Lambda>(advance().position);
  lambda->syntax = LambdaSyntax::Keyword;
  Collector<Ident> params(idents_, arena_);
  do {
    auto param = parse_ident(NameRule::Column);
    if (!param) return nullptr;
    params.push(*param);
  } while (accept(TokenKind::Comma));
  lambda->params = params.finish();
  if (!expect(TokenKind::Colon, "':'")) return nullptr;
  lambda->body = parse_expr();
  return lambda;
}

}  // namespace sql::detail
