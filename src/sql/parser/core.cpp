// Cursor, errors, nesting and names.
#include <algorithm>
#include <string>

#include "sql/ascii_case.h"
#include "sql/join_words.h"
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

constexpr size_t kShownTokenBytes = 40;

std::string describe(const Token& token) {
  if (token.kind == TokenKind::End) return "end of input";
  // Cut on a character boundary: the message must stay valid UTF-8.
  size_t shown_bytes = std::min(token.text.size(), kShownTokenBytes);
  while (shown_bytes < token.text.size() && shown_bytes > 0 &&
         (static_cast<unsigned char>(token.text[shown_bytes]) & 0xC0) == 0x80) {
    --shown_bytes;
  }
  std::string_view text = token.text.substr(0, shown_bytes);
  std::string shown = token.kind == TokenKind::String ? "the string " : "";
  shown += "'";
  shown += text;
  if (text.size() < token.text.size()) shown += "...";
  shown += "'";
  return shown;
}

// The name in a quoted identifier: a doubled quote stands for one, and so does a
// backslashed one where backslashes escape (other backslash pairs stay as written, so
// that the name renders back with doubled quotes under either reading).
std::string_view undouble(std::string_view body, char quote, bool backslash, Arena& arena) {
  std::string value;
  value.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    if (backslash && body[i] == '\\' && i + 1 < body.size()) {
      if (body[i + 1] != quote) value += body[i];
      value += body[++i];
      continue;
    }
    value += body[i];
    if (body[i] == quote && i + 1 < body.size() && body[i + 1] == quote) ++i;
  }
  return arena.copy(value);
}

}  // namespace

Parser::Parser(std::string_view text, std::vector<Token> tokens, Arena& arena, DepthLimit limit)
    : text_(text), tokens_(std::move(tokens)), arena_(arena), limit_(limit) {
  nodes_.reserve(256);
  idents_.reserve(64);
}

bool Parser::accept(Keyword first, Keyword second) {
  if (!at(first) || !at(second, 1)) return false;
  advance();
  advance();
  return true;
}

bool Parser::expect(TokenKind kind, std::string_view what) {
  if (accept(kind)) return true;
  fail(what);
  return false;
}

bool Parser::expect(Keyword keyword) {
  if (accept(keyword)) return true;
  fail(std::string(keyword_text(keyword)));
  return false;
}

// '>' closes a type argument list; a '>>' token closes two.
bool Parser::accept_closing_angle() {
  if (at(TokenKind::Gt)) {
    advance();
    return true;
  }
  if (at(TokenKind::ShiftRight)) {
    if (split_shift_) {
      advance();
    } else {
      split_shift_ = true;
    }
    return true;
  }
  return false;
}

// FROM t SELECT a and a bare FROM t are queries too.
bool Parser::at_query_start(size_t ahead) const {
  return at(Keyword::Select, ahead) || at(Keyword::With, ahead) || values_ahead(ahead) ||
         at(Keyword::From, ahead) || pivot_statement_ahead(ahead);
}

// PIVOT t ON ..., UNPIVOT (SELECT ...) ON ...
bool Parser::pivot_statement_ahead(size_t ahead) const {
  if (!at(Keyword::Pivot, ahead) && !at(Keyword::Unpivot, ahead)) return false;
  return is_name(peek(ahead + 1), NameRule::Column) || at(TokenKind::LParen, ahead + 1);
}

bool Parser::accept_word(std::string_view upper) {
  if (!at_word(upper)) return false;
  advance();
  return true;
}

std::string_view Parser::upper_words(size_t first, size_t end) {
  std::string words;
  for (size_t i = first; i < end && i < tokens_.size(); ++i) {
    if (i > first) words += ' ';
    words += ascii_upper(tokens_[i].text);
  }
  return arena_.copy(words);
}

// Clause words that are not reserved (they are common column names) but, in these
// shapes, start a clause rather than name an alias.
bool Parser::clause_ahead() const {
  const Token& token = peek();
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
  // ANY JOIN, ARRAY JOIN, PASTE JOIN, LOCAL JOIN, DIRECTED JOIN
  if (may_be_join_word(token) && join_word(token).slot != JoinSlot::None) return join_operator_at(0).has_value();
  if (token.keyword == Keyword::Timestamp) return at(Keyword::As, 1) && at_word("OF", 2);
  if (token.keyword == Keyword::At) return at(TokenKind::LParen, 1) && at(TokenKind::FatArrow, 3);
  if (token.keyword != Keyword::None) return false;
  if (at(Keyword::By, 1)) {
    return at_word("CLUSTER") || at_word("DISTRIBUTE") || at_word("SORT") || at_word("CONNECT");
  }
  if (at_word("START")) return at(Keyword::With, 1);
  if (at_word("SETTINGS")) return is_name(peek(1), NameRule::AnyWord) && at(TokenKind::Eq, 2);
  if (at_word("FORMAT")) {
    return is_name(peek(1), NameRule::AnyWord) && (at(TokenKind::End, 2) || at(TokenKind::Semicolon, 2));
  }
  if (at_word("OPTION")) return at(TokenKind::LParen, 1);
  if (at_word("LOCK")) return at(Keyword::In, 1);
  if (at_word("VERSION")) return at(Keyword::As, 1) && at_word("OF", 2);
  if (at_word("BEFORE") || at_word("CHANGES")) return at(TokenKind::LParen, 1) && at(TokenKind::FatArrow, 3);
  if (at_word("FORCE") || at_word("IGNORE")) return at_word("INDEX", 1) || at_word("KEY", 1);
  if (at_word("CONNECT_BY_ROOT")) return false;
  return false;
}

bool Parser::parenthesized_query_ahead(size_t from) const {
  size_t ahead = from;
  while (at(TokenKind::LParen, ahead)) ++ahead;
  return ahead > from && at_query_start(ahead);
}

// A query starts here: SELECT, WITH, VALUES, ..., or a parenthesized query that goes on
// as one, "(SELECT 1) EXCEPT (SELECT 2)" or "(SELECT 1) ORDER BY 1", which an
// expression cannot.
bool Parser::query_in_parentheses_ahead(size_t ahead) const {
  if (!parenthesized_query_ahead(ahead)) return false;
  const size_t after = closing_paren(pos_ + ahead) + 1 - pos_;
  if (set_operator_at(after)) return true;
  return (at(Keyword::Order, after) && at(Keyword::By, after + 1)) || at(Keyword::Limit, after) ||
         at(Keyword::Offset, after) || at(Keyword::Fetch, after);
}

// The ')' that closes the '(' at token `open` (the last token when none does); every pair
// is found in one pass over the tokens, the first time one is asked for.
size_t Parser::closing_paren(size_t open) const {
  if (closing_.empty()) {
    closing_.assign(tokens_.size(), static_cast<uint32_t>(tokens_.size() - 1));
    std::vector<uint32_t> opened;
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].kind == TokenKind::LParen) {
        opened.push_back(static_cast<uint32_t>(i));
      } else if (tokens_[i].kind == TokenKind::RParen && !opened.empty()) {
        closing_[opened.back()] = static_cast<uint32_t>(i);
        opened.pop_back();
      }
    }
  }
  return open < closing_.size() ? closing_[open] : tokens_.size() - 1;
}

std::nullptr_t Parser::fail(std::string_view expected) { return fail_at(peek(), expected); }

std::nullptr_t Parser::fail_at(const Token& token, std::string_view expected) {
  if (!failed_) {
    error_ = ParseError{"expected " + std::string(expected) + ", found " + describe(token), token.position};
    failed_ = true;
  }
  return nullptr;
}

void Parser::too_deep() {
  if (failed_) return;
  error_ = ParseError{"expected at most " + std::to_string(limit_.levels) +
                          " levels of nesting, found deeper nesting",
                      peek().position};
  failed_ = true;
}

void Parser::restore(Checkpoint point) {
  pos_ = point.pos;
  peak_ = point.peak;
  failed_ = false;
  split_shift_ = false;
  error_ = ParseError{};
}

bool Parser::may_try_query() const { return query_failed_.empty() || !query_failed_[pos_]; }

void Parser::query_failed(Checkpoint point) {
  restore(point);
  if (query_failed_.empty()) query_failed_.resize(tokens_.size());
  query_failed_[point.pos] = true;
}

// Measures how many levels the nodes parsed between begin_measure and end_measure
// reach below the current frame.
int Parser::begin_measure() {
  int saved = peak_;
  peak_ = depth_;
  return saved;
}

int Parser::end_measure(int saved) {
  int used = peak_ - depth_;
  peak_ = std::max(saved, peak_);
  return used;
}

// The frame wrapped its node into a new one (a + b + c, x::t, a UNION b): the frame's
// tree is one level taller than the taller of its old height and the new operand.
bool Parser::grow(int& height, int levels_below) {
  height = 1 + std::max(height, levels_below);
  if (depth_ + height - 1 > limit_.levels) {
    too_deep();
    return false;
  }
  peak_ = std::max(peak_, depth_ + height - 1);
  return true;
}

// The frame's node took one more operand along a chain (a AND b AND c): the chain is
// as tall as its tallest operand, plus one.
bool Parser::extend(int& height, int levels_below) {
  height = std::max(height, 1 + levels_below);
  if (depth_ + height - 1 > limit_.levels) {
    too_deep();
    return false;
  }
  peak_ = std::max(peak_, depth_ + height - 1);
  return true;
}

// Tokens that may start an operand: after DIV, MOD, XOR and MATCH they make the word an
// operator rather than an alias (SELECT a mod FROM t keeps its alias).
bool starts_operand(const Token& token) {
  switch (token.kind) {
    case TokenKind::Number: case TokenKind::String: case TokenKind::Placeholder: case TokenKind::LParen:
    case TokenKind::LBracket: case TokenKind::Minus: case TokenKind::Plus: case TokenKind::Question:
      return true;
    case TokenKind::Word:
      return token.quote != QuoteStyle::None || !reserved_as_alias(token.keyword);
    default:
      return false;
  }
}

// Reserved words that also start an expression.
bool starts_expression(const Token& token) {
  if (starts_operand(token)) return true;
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
  switch (token.keyword) {
    case Keyword::Not: case Keyword::Null: case Keyword::True: case Keyword::False: case Keyword::Case:
    case Keyword::Interval:
      return true;
    default:
      return false;
  }
}

// A token that may follow a name but starts no expression: punctuation that ends one, an
// operator that only joins two, or a reserved word that no expression starts with.
bool ends_name(const Token& token) {
  switch (token.kind) {
    case TokenKind::Comma: case TokenKind::RParen: case TokenKind::RBracket: case TokenKind::RBrace:
    case TokenKind::Semicolon: case TokenKind::End: case TokenKind::Dot: case TokenKind::DoubleColon:
    case TokenKind::Eq: case TokenKind::DoubleEq: case TokenKind::NotEq: case TokenKind::BangEq: case TokenKind::Lt:
    case TokenKind::Gt: case TokenKind::LtEq: case TokenKind::GtEq: case TokenKind::Concat: case TokenKind::Slash:
    case TokenKind::Percent: case TokenKind::Star: case TokenKind::Caret:
      return true;
    case TokenKind::Word:
      if (token.quote != QuoteStyle::None || !reserved_as_column(token.keyword)) return false;
      switch (token.keyword) {
        case Keyword::Not: case Keyword::Null: case Keyword::True: case Keyword::False: case Keyword::Case:
        case Keyword::When: case Keyword::Values: case Keyword::All: case Keyword::Select: case Keyword::With:
          return false;
        default:
          return true;
      }
    default:
      return false;
  }
}

// VALUES (1, 2), VALUES ROW(1), VALUES 1, 2: a VALUES list rather than a name.
bool Parser::values_list_ahead(size_t ahead) const {
  const Token& next = peek(ahead + 1);
  switch (next.kind) {
    case TokenKind::LParen: case TokenKind::Number: case TokenKind::String: case TokenKind::Placeholder:
    case TokenKind::Question: case TokenKind::Minus: case TokenKind::Plus: case TokenKind::LBracket:
    case TokenKind::LBrace:
      return true;
    case TokenKind::Word:
      return next.keyword == Keyword::Row && at(TokenKind::LParen, ahead + 2);
    default:
      return false;
  }
}

// Reserved words that are common names (a column end, a table values, a CTE all): where
// the word cannot open its construct, it is a name. END never opens anything; ALL
// opens a quantified list, VALUES a list of rows, CASE an expression, ORDER and GROUP
// their BY.
bool Parser::keyword_is_name(size_t ahead, bool table) const {
  const Token& token = peek(ahead);
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
  if (table) {
    // Where a table is named, none of them opens anything (a VALUES list is tried first).
    switch (token.keyword) {
      case Keyword::End: case Keyword::All: case Keyword::Values: case Keyword::Case: case Keyword::Order:
      case Keyword::Group:
        return true;
      default:
        return false;
    }
  }
  switch (token.keyword) {
    case Keyword::End: return true;
    case Keyword::All: return !at(TokenKind::LParen, ahead + 1);
    case Keyword::Values: return !values_ahead(ahead);
    case Keyword::Case: return ends_name(peek(ahead + 1));
    case Keyword::Order: case Keyword::Group: return !at(Keyword::By, ahead + 1);
    default: return false;
  }
}

Ident Parser::ident_of(const Token& token) {
  Ident ident;
  ident.quote = token.quote;
  ident.position = token.position;
  if (token.quote == QuoteStyle::None) {
    ident.value = token.text;
  } else if (token.has_escape || token.backslash_quote) {
    ident.value = undouble(token_body(token), token.quote == QuoteStyle::Double ? '"' : '`', token.backslash_quote,
                           arena_);
  } else {
    ident.value = token_body(token);
  }
  return ident;
}

std::optional<Ident> Parser::parse_ident(NameRule rule) {
  if (!is_name(peek(), rule)) {
    fail("an identifier");
    return std::nullopt;
  }
  return ident_of(advance());
}

const Ident* Parser::parse_ident_node(NameRule rule) {
  auto ident = parse_ident(rule);
  if (!ident) return nullptr;
  return arena_.make<Ident>(*ident);
}

ObjectName Parser::parse_object_name(NameRule first_rule) {
  // Most names have one part: no list to build.
  if (is_name(peek(), first_rule) && !at(TokenKind::Dot, 1)) {
    auto* part = arena_.make<Ident>(ident_of(advance()));
    return ObjectName{std::span<const Ident>(part, 1)};
  }
  Collector<Ident> parts(idents_, arena_);
  if (auto first = parse_ident(first_rule)) parts.push(*first);
  while (!failed_ && at(TokenKind::Dot) && (is_name(peek(1), NameRule::AnyWord) || stage_column_at(1))) {
    advance();
    parts.push(ident_of(advance()));
  }
  return ObjectName{parts.finish()};
}

// t.$1: a column of a staged file by its position (Snowflake).
bool Parser::stage_column_at(size_t ahead) const {
  const Token& token = peek(ahead);
  return token.kind == TokenKind::Placeholder && token.joined && token.text.size() > 1 && token.text[0] == '$' &&
         token.text[1] >= '0' && token.text[1] <= '9';
}

std::span<const Ident> Parser::parse_ident_list() {
  Collector<Ident> idents(idents_, arena_);
  if (!expect(TokenKind::LParen, "'('")) return {};
  do {
    auto ident = parse_ident(NameRule::AnyWord);
    if (!ident) return {};
    idents.push(*ident);
  } while (accept(TokenKind::Comma) && !at(TokenKind::RParen));  // (a, b,)
  if (!expect(TokenKind::RParen, "')'")) return {};
  return idents.finish();
}

// AS 'Total' and a bare 'Total' name an alias with a string (T-SQL, MySQL).
const Ident* Parser::parse_optional_alias() {
  bool as = accept(Keyword::As);
  if (at(TokenKind::String) && (peek().string_kind == StringKind::Single || peek().string_kind == StringKind::National)) {
    const Token& token = advance();
    return arena_.make<Ident>(Ident{token_body(token), QuoteStyle::Single, token.position});
  }
  if (as) return parse_ident_node(NameRule::AnyWord);
  if (is_name(peek(), NameRule::Alias) && !clause_ahead()) return arena_.make<Ident>(ident_of(advance()));
  return nullptr;
}

const TableAlias* Parser::parse_optional_table_alias() {
  if (at(Keyword::As) && at(TokenKind::LParen, 1)) {
    // AS (a, b): columns without a name
    auto* alias = arena_.make<TableAlias>();
    alias->name.position = advance().position;
    return parse_alias_columns(*alias) ? alias : nullptr;
  }
  const Ident* name = parse_optional_alias();
  if (!name) return nullptr;
  auto* alias = arena_.make<TableAlias>();
  alias->name = *name;
  if (at(TokenKind::LParen) && !parse_alias_columns(*alias)) return nullptr;
  return alias;
}

// (a, b), or with types, a column definition list: (a text, b int).
bool Parser::parse_alias_columns(TableAlias& alias) {
  if (!at(TokenKind::RParen, 2) && !at(TokenKind::Comma, 2)) {
    advance();
    alias.column_defs = parse_column_defs();
    return expect(TokenKind::RParen, "')'");
  }
  alias.columns = parse_ident_list();
  return !failed_;
}

}  // namespace sql::detail
