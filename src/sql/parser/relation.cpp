// FROM items: table factors, joins, samples, PIVOT and UNPIVOT.
#include <algorithm>
#include <array>
#include <iterator>

#include "sql/join_words.h"
#include "sql/parser/parser.h"

namespace sql::detail {

const TableWithJoins* Parser::parse_table_with_joins() {
  auto* item = arena_.make<TableWithJoins>();
  item->relation = parse_table_factor();
  if (failed_) return nullptr;
  // Most FROM items have no join: one lookup says so.
  if (!may_be_join_word(peek()) || join_word(peek()).slot == JoinSlot::None) return item;
  NodeList<Join> joins(*this);
  const size_t levels_mark = join_levels_.size();
  for (;;) {
    int saved = begin_measure();
    Join* join = parse_join_operator();
    int levels = end_measure(saved);
    if (failed_) break;
    if (join) {
      joins.push(join);
      join_levels_.push_back(levels);
    }
    // a JOIN b JOIN c ON x ON y: each ON or USING goes to the nearest join still
    // waiting for one.
    while (at_join_constraint() && attach_constraint(joins, levels_mark)) {
    }
    if (!join || failed_) break;
  }
  join_levels_.resize(levels_mark);
  if (failed_) return nullptr;
  item->joins = joins.finish();
  return item;
}

// Gives the next ON or USING to the nearest join of the list that takes one and has none
// yet. The joins after that one then belong to its relation, as if parenthesized:
// a JOIN (b JOIN c ON x) ON y. False, consuming nothing, when no join waits.
bool Parser::attach_constraint(NodeList<Join>& joins, size_t levels_mark) {
  size_t index = joins.size();
  while (index > 0) {
    const Join& candidate = *joins.at(index - 1);
    if (candidate.constraint == JoinConstraint::None && !takes_no_constraint(candidate)) break;
    --index;
  }
  if (index == 0) return false;
  Join& target = *joins.at(index - 1);
  const size_t slot = levels_mark + index - 1;
  if (index < joins.size()) {
    // The group renders in parentheses, one level below the join: it takes that level.
    int inner = join_levels_[slot];
    for (size_t i = slot + 1; i < join_levels_.size(); ++i) inner = std::max(inner, join_levels_[i]);
    auto* group = arena_.make<TableWithJoins>();
    group->relation = target.relation;
    group->joins = joins.split_off(index);
    join_levels_.resize(slot + 1);
    auto* nested = make_node<NestedJoin>(target.relation->position);
    NodeList<TableWithJoins> items(*this);
    items.push(group);
    nested->items = items.finish();
    target.relation = nested;
    join_levels_[slot] = inner + 1;
    if (depth_ + inner + 1 > limit_.levels) {
      too_deep();
      return false;
    }
    peak_ = std::max(peak_, depth_ + inner + 1);
  }
  int saved = begin_measure();
  parse_join_constraint(target);
  join_levels_[slot] = std::max(join_levels_[slot], end_measure(saved));
  return !failed_;
}

// The words of a join operator `ahead` tokens on (see JoinSlot), and how many tokens they
// take; nullopt when they do not end in a join.
std::optional<Parser::JoinOperatorWords> Parser::join_operator_at(size_t ahead) const {
  JoinOperatorWords words;
  Join& join = words.join;
  unsigned filled = 0;
  for (size_t at = ahead;; ++at) {
    const JoinWord word = join_word(peek(at));
    const unsigned bit = 1u << static_cast<unsigned>(word.slot);
    if (word.slot == JoinSlot::None || (filled & bit) != 0) return std::nullopt;
    filled |= bit;
    words.count = at - ahead + 1;
    switch (word.slot) {
      case JoinSlot::None: return std::nullopt;
      case JoinSlot::Locality: join.locality = static_cast<JoinLocality>(word.value); break;
      case JoinSlot::Natural: words.natural = true; break;
      case JoinSlot::Asof: join.asof = true; break;
      case JoinSlot::Kind:
        join.kind = static_cast<JoinKind>(word.value);
        // STRAIGHT_JOIN is a whole operator.
        if (join.kind == JoinKind::Straight) return filled == bit ? std::optional(words) : std::nullopt;
        break;
      case JoinSlot::Outer: join.outer = true; break;
      case JoinSlot::Strictness: join.strictness = static_cast<JoinStrictness>(word.value); break;
      case JoinSlot::Array: join.array = true; break;
      case JoinSlot::Hint: join.hint = word.hint; break;
      case JoinSlot::Join: {
        const bool led = join.kind == JoinKind::Plain && !join.outer;
        if (!join.hint.empty() && led && !hint_may_lead(join.hint)) return std::nullopt;
        return words;
      }
      case JoinSlot::Apply: {
        // CROSS APPLY and OUTER APPLY, nothing else.
        const unsigned kind = 1u << static_cast<unsigned>(JoinSlot::Kind);
        const unsigned outer = 1u << static_cast<unsigned>(JoinSlot::Outer);
        if (filled == (kind | bit) && join.kind == JoinKind::Cross) {
          join.kind = JoinKind::CrossApply;
        } else if (filled == (outer | bit)) {
          join.kind = JoinKind::OuterApply;
          join.outer = false;
        } else {
          return std::nullopt;
        }
        return words;
      }
    }
  }
}

// A join's operator and its relation; nullptr when no join starts here. Its ON or USING
// is left to the caller (attach_constraint), since it may follow further joins.
Join* Parser::parse_join_operator() {
  const Token& start = peek();
  if (join_word(start).slot == JoinSlot::None) return nullptr;
  const std::optional<JoinOperatorWords> words = join_operator_at(0);
  if (!words) {
    no_join_here();
    return nullptr;
  }
  for (size_t i = 0; i < words->count; ++i) advance();
  auto* join = arena_.make<Join>(words->join);
  join->position = start.position;
  if (words->natural) join->constraint = JoinConstraint::Natural;
  join->relation = join->array ? parse_array_join_items() : parse_table_factor();
  if (failed_) return nullptr;
  if (at(Keyword::MatchCondition) && at(TokenKind::LParen, 1)) {
    advance();
    advance();
    join->match_condition = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
  }
  return join;
}

// Join words that end in no join: the side of a set operation (LEFT UNION ALL BY NAME)
// or, for words that are not reserved, an alias the caller reads; otherwise an error
// (LEFT b, NATURAL at the end).
void Parser::no_join_here() {
  size_t words = 0;
  while (join_word(peek(words)).slot != JoinSlot::None) ++words;
  if (set_operator_at(0)) return;
  const Token& first = peek();
  if (!reserved_as_alias(first.keyword)) return;
  bool natural = at(Keyword::Natural);
  for (size_t i = 0; i < words; ++i) advance();
  fail(natural && words == 1 ? "JOIN after NATURAL" : "JOIN");
}

bool Parser::at_join_constraint() const {
  return at(Keyword::On) || (at(Keyword::Using) && (at(TokenKind::LParen, 1) || is_name(peek(1), NameRule::Column)));
}

void Parser::parse_join_constraint(Join& join) {
  if (accept(Keyword::On)) {
    join.constraint = JoinConstraint::On;
    join.on = parse_expr();
    return;
  }
  advance();  // USING
  join.constraint = JoinConstraint::Using;
  if (at(TokenKind::LParen)) {
    join.using_columns = parse_ident_list();
    return;
  }
  // USING a, b: a name after a comma is another column when what follows it ends the
  // list; otherwise it starts the next FROM item (USING a, c JOIN d).
  join.using_parenthesized = false;
  auto column_follows = [&] {
    if (!at(TokenKind::Comma) || !is_name(peek(1), NameRule::Column)) return false;
    const Token& after = peek(2);
    switch (after.kind) {
      case TokenKind::Comma: case TokenKind::End: case TokenKind::Semicolon: case TokenKind::RParen: return true;
      case TokenKind::Word:
        return after.quote == QuoteStyle::None && reserved_as_alias(after.keyword) &&
               join_word(after).slot == JoinSlot::None;
      default: return false;
    }
  };
  Collector<Ident> columns(idents_, arena_);
  do {
    auto column = parse_ident(NameRule::Column);
    if (!column) return;
    columns.push(*column);
  } while (column_follows() && accept(TokenKind::Comma));
  join.using_columns = columns.finish();
}

// One whole join, its constraint included (a pipe operator's |> JOIN).
const Join* Parser::parse_join() {
  Join* join = parse_join_operator();
  if (join && at_join_constraint() && !takes_no_constraint(*join)) parse_join_constraint(*join);
  return failed_ ? nullptr : join;
}

// ARRAY JOIN a AS x, b AS y, t.*
const TableFactor* Parser::parse_array_join_items() {
  Nest nest(*this);
  auto* items = make_node<ArrayJoinItems>(peek().position);
  if (!qualified_wildcard_ahead()) {
    items->items = parse_aliased_list();
    return failed_ ? nullptr : items;
  }
  NodeList<AliasedExpr> list(*this);
  do {
    auto* item = arena_.make<AliasedExpr>();
    if (qualified_wildcard_ahead()) {
      item->expr = parse_qualified_wildcard();
    } else {
      item->expr = parse_expr();
      if (!failed_) item->alias = parse_optional_alias();
    }
    if (failed_) return nullptr;
    list.push(item);
  } while (accept(TokenKind::Comma));
  items->items = list.finish();
  return items;
}

List<AliasedExpr> Parser::parse_aliased_list() {
  NodeList<AliasedExpr> list(*this);
  do {
    auto* item = arena_.make<AliasedExpr>();
    item->expr = parse_expr();
    if (failed_) return {};
    item->alias = parse_optional_alias();
    if (failed_) return {};
    list.push(item);
  } while (accept(TokenKind::Comma) && !list_ends_here());
  return list.finish();
}

const TableFactor* Parser::parse_table_factor() {
  Nest nest(*this);
  bool lateral = accept(Keyword::Lateral);
  const TableFactor* factor = nullptr;
  if (at(TokenKind::LParen)) {
    factor = parse_parenthesized_factor(lateral);
  } else if (at(Keyword::Unnest) && at(TokenKind::LParen, 1)) {
    factor = parse_unnest(lateral);
  } else if (values_ahead()) {
    // FROM VALUES (1, 2) t (a, b): a derived table without parentheses. It renders with
    // them, so it takes the levels that its parenthesized query would.
    auto* derived = make_node<Derived>(peek().position);
    const Token& start = peek();
    Nest query_level(*this);
    Nest body_level(*this);
    Nest operand_level(*this);
    const SetExpr* values = parse_values(false);
    auto* query = arena_.make<Query>();
    query->position = start.position;
    query->body = values;
    derived->subquery = query;
    derived->alias = parse_optional_table_alias();
    factor = failed_ ? nullptr : derived;
  } else {
    factor = parse_named_table(lateral);
  }
  int height = frame_height();
  for (;;) {
    if (failed_) return nullptr;
    bool pivot = at(Keyword::Pivot) && at(TokenKind::LParen, 1);
    bool unpivot = at(Keyword::Unpivot) &&
                   (at(TokenKind::LParen, 1) || at(Keyword::Include, 1) || at(Keyword::Exclude, 1));
    bool match = at(Keyword::MatchRecognize) && at(TokenKind::LParen, 1);
    if (!pivot && !unpivot && !match) return factor;
    int saved = begin_measure();
    factor = match ? parse_match_recognize(factor) : pivot ? parse_pivot(factor) : parse_unpivot(factor);
    int below = end_measure(saved);
    if (failed_ || !grow(height, below)) return nullptr;
  }
}

// ( query ) is a derived table, ( a JOIN b ) a join group. "((SELECT 1) UNION (SELECT 2))"
// and "((SELECT 1) AS x JOIN y)" both open with "((SELECT", so that case is tried as a
// query first.
const TableFactor* Parser::parse_parenthesized_factor(bool lateral) {
  const Token& open = peek();
  if (dml_ahead(1)) {
    // (DELETE ... OUTPUT deleted.*) AS d: the rows a statement returns.
    advance();
    auto* derived = make_node<Derived>(open.position);
    derived->lateral = lateral;
    derived->subquery = parse_dml_query();
    if (failed_ || !expect(TokenKind::RParen, "')'")) return nullptr;
    derived->alias = parse_optional_table_alias();
    return failed_ ? nullptr : derived;
  }
  if (parenthesized_query_ahead() && may_try_query()) {
    Checkpoint point = checkpoint();
    bool direct = at_query_start(1);
    advance();
    const Query* query = parse_query();
    if (!failed_ && accept(TokenKind::RParen)) {
      auto* derived = make_node<Derived>(open.position);
      derived->lateral = lateral;
      derived->subquery = query;
      if (at_sample()) derived->sample = parse_sample(true);
      derived->alias = parse_optional_table_alias();
      if (!derived->sample && at_sample()) derived->sample = parse_sample(false);
      return failed_ ? nullptr : derived;
    }
    if (direct) return failed_ ? nullptr : fail("')'");
    query_failed(point);
  }
  advance();
  auto* nested = make_node<NestedJoin>(open.position);
  if (!parse_from_items(nested->items, nested->lateral_views) || !expect(TokenKind::RParen, "')'")) return nullptr;
  nested->alias = parse_optional_table_alias();
  return failed_ ? nullptr : nested;
}

const TableFactor* Parser::parse_unnest(bool lateral) {
  auto* unnest = make_node<Unnest>(advance().position);
  unnest->lateral = lateral;
  advance();  // (
  unnest->arrays = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  if (accept(Keyword::With, Keyword::Ordinality)) unnest->with_ordinality = true;
  unnest->alias = parse_optional_table_alias();
  parse_with_offset(unnest->with_offset, unnest->offset_alias);
  return failed_ ? nullptr : unnest;
}

// WITH OFFSET [[AS] o] after an array's relation: UNNEST(a) or a path, t.arr.
void Parser::parse_with_offset(bool& with_offset, const Ident*& alias) {
  if (!at(Keyword::With) || !at(Keyword::Offset, 1)) return;
  advance();
  advance();
  with_offset = true;
  if (accept(Keyword::As)) {
    alias = parse_ident_node(NameRule::AnyWord);
  } else if (is_name(peek(), NameRule::Alias)) {
    alias = parse_ident_node(NameRule::Alias);
  }
}

// SUBSTRING(x FROM 2), TRIM(BOTH FROM x), POSITION(a IN b), OVERLAY(...), EXTRACT(...)
// in FROM: a special form's name, then one of its words inside the parentheses.
bool Parser::special_call_ahead() const {
  switch (peek().keyword) {
    case Keyword::Substring: case Keyword::Trim: case Keyword::Position: case Keyword::Overlay:
    case Keyword::Extract:
      break;
    default:
      return false;
  }
  if (!at(TokenKind::LParen, 1) || peek().quote != QuoteStyle::None) return false;
  const size_t close = closing_paren(pos_ + 1);
  int depth = 0;
  for (size_t i = pos_ + 2; i < close; ++i) {
    const Token& token = tokens_[i];
    if (token.kind == TokenKind::LParen) ++depth;
    if (token.kind == TokenKind::RParen) --depth;
    if (depth != 0 || token.kind != TokenKind::Word || token.quote != QuoteStyle::None) continue;
    switch (token.keyword) {
      case Keyword::From: case Keyword::For: case Keyword::Similar: case Keyword::Placing: case Keyword::In:
      case Keyword::Both: case Keyword::Leading: case Keyword::Trailing:
        return true;
      default:
        break;
    }
  }
  return false;
}

const TableFactor* Parser::parse_table_function(bool lateral) {
  auto* function = make_node<TableFunction>(peek().position);
  function->lateral = lateral;
  function->call = parse_expr(kPrecPostfix - 1);
  if (failed_) return nullptr;
  function->alias = parse_optional_table_alias();
  return failed_ ? nullptr : function;
}

const TableFactor* Parser::parse_named_table(bool lateral) {
  if (peek().keyword != Keyword::None && special_call_ahead()) return parse_table_function(lateral);
  // ..t and .[#t]: leading parts left empty (the current database and schema).
  const bool leading_dot = at(TokenKind::Dot) && (at(TokenKind::Dot, 1) || is_name(peek(1), NameRule::AnyWord));
  // FROM 'file.parquet' (DuckDB), FROM @stage/path (Snowflake), FROM @t (a T-SQL table
  // variable): named by the string or by the text as written.
  const bool file = at(TokenKind::String) && peek().string_kind == StringKind::Single;
  const bool stage = (at(TokenKind::Placeholder) && peek().text[0] == '@' && peek().text.substr(0, 2) != "@@") ||
                     (at(TokenKind::At) && peek(1).joined && (at(TokenKind::Tilde, 1) || at(TokenKind::Percent, 1)));
  if (!is_name(peek(), NameRule::Column) && !keyword_is_name(0, true) && !leading_dot && !file && !stage) {
    return fail("a table, a subquery or '('");
  }
  auto* table = make_node<Table>(peek().position);
  table->lateral = lateral;
  if (file || stage) {
    const Token& first = advance();
    Ident name{first.text, QuoteStyle::None, first.position};
    if (file) {
      name = Ident{token_body(first), QuoteStyle::Single, first.position};
    } else {
      // The path: every token joined to the stage's name, up to an argument list.
      const Token* last = &first;
      while (peek().joined && !at(TokenKind::LParen) && !at(TokenKind::End) && !at(TokenKind::Comma) &&
             !at(TokenKind::RParen) && !at(TokenKind::Semicolon)) {
        last = &advance();
      }
      name.value = span_text(first, *last);
    }
    auto* part = arena_.make<Ident>(name);
    table->name = ObjectName{std::span<const Ident>(part, 1)};
  } else {
    table->name = parse_table_name();
  }
  if (failed_) return nullptr;
  if (at(TokenKind::LParen)) {
    Function holder;
    advance();
    table->has_args = true;
    if (!parse_function_args(holder)) return nullptr;
    table->args = holder.args;
    table->arg_clauses = holder.clauses;
    if (accept(Keyword::With, Keyword::Ordinality)) table->with_ordinality = true;
  }
  NodeList<TableClause> clauses(*this);
  parse_table_clauses(clauses, false, table->has_args);
  if (failed_) return nullptr;
  table->final = accept(Keyword::Final);
  if (at_sample()) table->sample = parse_sample(true);
  table->alias = parse_optional_table_alias();
  if (failed_) return nullptr;
  if (table->alias) {
    parse_table_clauses(clauses, true, false);
    if (!table->final) table->final = accept(Keyword::Final);
  }
  if (!table->sample && at_sample()) table->sample = parse_sample(false);
  if (at(Keyword::With)) parse_with_offset(table->with_offset, table->offset_alias);
  table->clauses = clauses.finish();
  return failed_ ? nullptr : table;
}

// Table names also take forms that only a FROM clause has: project-a.dataset.t (parts
// with dashes, written without spaces) and db..t (an empty part: the default schema).
ObjectName Parser::parse_table_name() {
  // Most names are one plain part: no list to build.
  const TokenKind next = peek(1).kind;
  if ((is_name(peek(), NameRule::Column) || keyword_is_name(0, true)) && next != TokenKind::Dot && next != TokenKind::Minus &&
      next != TokenKind::Placeholder && next != TokenKind::At) {
    auto* part = arena_.make<Ident>(ident_of(advance()));
    return ObjectName{std::span<const Ident>(part, 1)};
  }
  Collector<Ident> parts(idents_, arena_);
  for (;;) {
    const Token& first = peek();
    if (at(TokenKind::Dot)) {
      parts.push(Ident{std::string_view(), QuoteStyle::None, first.position});  // db..t, ..t
    } else {
      if (!is_name(first, parts.size() == 0 && !keyword_is_name(0, true) ? NameRule::Column : NameRule::AnyWord)) {
        fail("an identifier");
        return {};
      }
      Ident part = ident_of(advance());
      const Token* last = &first;
      while (first.quote == QuoteStyle::None && at(TokenKind::Minus) && peek().joined &&
             (at(TokenKind::Word, 1) || at(TokenKind::Number, 1)) && peek(1).joined &&
             peek(1).quote == QuoteStyle::None) {
        advance();
        last = &advance();
      }
      // my-project-12.dataset: the lexer read "12." as a number; its dot separates parts.
      std::string_view rest;
      if (last->kind == TokenKind::Number && last != &first) {
        const size_t dot = last->text.find('.');
        if (dot != std::string_view::npos) {
          rest = last->text.substr(dot + 1);
          part.value = span_text(first, *last);
          part.value.remove_suffix(last->text.size() - dot);
          parts.push(part);
          if (!rest.empty()) {
            Position at = last->position;
            at.column += dot + 1;
            parts.push(Ident{rest, QuoteStyle::None, at});
          } else if (is_name(peek(), NameRule::AnyWord) && peek().joined) {
            parts.push(ident_of(advance()));
          }
          if (!at(TokenKind::Dot) || !(at(TokenKind::Dot, 1) || is_name(peek(1), NameRule::AnyWord))) break;
          advance();
          continue;
        }
      }
      // t@v12, t@20190101000000000: a version of the table (Delta Lake), part of its name.
      if (first.quote == QuoteStyle::None && peek().joined &&
          ((at(TokenKind::Placeholder) && peek().text.size() > 1 && peek().text[1] != '@' && peek().text[1] != '$' &&
            peek().text[0] == '@') ||
           (at(TokenKind::At) && at(TokenKind::Number, 1) && peek(1).joined))) {
        if (at(TokenKind::At)) advance();
        last = &advance();
      }
      if (last != &first) part.value = span_text(first, *last);
      parts.push(part);
    }
    if (!at(TokenKind::Dot) || !(at(TokenKind::Dot, 1) || is_name(peek(1), NameRule::AnyWord))) break;
    advance();
  }
  return ObjectName{parts.finish()};
}

bool Parser::table_clause_ahead() const {
  if (at(Keyword::With)) return at(TokenKind::LParen, 1);
  if (at(Keyword::For)) {
    return at_word("SYSTEM_TIME", 1) || at_word("SYSTEM_VERSION", 1) || (at_word("SYSTEM", 1) && at(Keyword::Time, 2)) ||
           ((at(Keyword::Timestamp, 1) || at_word("VERSION", 1)) && at(Keyword::As, 2));
  }
  if (at(Keyword::Use) || at_word("FORCE") || at(Keyword::Ignore)) return at_word("INDEX", 1) || at_word("KEY", 1);
  if (at(Keyword::At) || at_word("BEFORE") || at_word("CHANGES") || at(Keyword::End)) {
    return at(TokenKind::LParen, 1) && at(TokenKind::FatArrow, 3);
  }
  // t AS OF TIMESTAMP x, t AS OF SCN n (Oracle's flashback)
  if (at(Keyword::As) && at_word("OF", 1)) return at(Keyword::Timestamp, 2) || at_word("SCN", 2);
  return (at_word("VERSION") || at(Keyword::Timestamp)) && at(Keyword::As, 1) && at_word("OF", 2);
}

// A call's clauses may define the columns of its result: OPENJSON(...) WITH (id INT ...).
void Parser::parse_table_clauses(NodeList<TableClause>& clauses, bool after_alias, bool call) {
  while (!failed_ && table_clause_ahead()) {
    if (call && at(Keyword::With) && is_name(peek(2), NameRule::AnyWord) && at(TokenKind::Word, 3)) {
      auto* schema = arena_.make<TableClause>();
      schema->position = advance().position;
      schema->words = "WITH";
      schema->has_columns = true;
      advance();  // (
      schema->columns = parse_column_defs();
      if (!expect(TokenKind::RParen, "')'")) return;
      clauses.push(schema);
      continue;
    }
    const TableClause* clause = parse_table_clause(after_alias);
    if (!clause) return;
    clauses.push(clause);
  }
}

// The words up to an argument list or a value: see TableClause.
const TableClause* Parser::parse_table_clause(bool after_alias) {
  auto* clause = arena_.make<TableClause>();
  clause->position = peek().position;
  clause->after_alias = after_alias;
  size_t first = pos_;
  bool value = false;
  if (at(Keyword::As)) {
    advance();  // AS OF TIMESTAMP or AS OF SCN, then the value
    advance();
    advance();
    value = true;
  } else if (at(Keyword::For) || at_word("VERSION") || at(Keyword::Timestamp)) {
    // [FOR] {SYSTEM_TIME | SYSTEM TIME | SYSTEM_VERSION | TIMESTAMP | VERSION}, then ALL,
    // AS OF t, BETWEEN a AND b, FROM a TO b or CONTAINED IN (a, b).
    advance();
    if (at_word("SYSTEM") && at(Keyword::Time, 1)) advance();
    if (at_word("SYSTEM_TIME") || at_word("SYSTEM_VERSION") || at_word("VERSION") || at(Keyword::Timestamp) ||
        at(Keyword::Time)) {
      advance();
    }
    if (accept(Keyword::All)) {
      clause->words = upper_words(first, pos_);
      return clause;
    }
    if (at(Keyword::Between) || at(Keyword::From)) {
      const bool between = advance().keyword == Keyword::Between;
      clause->words = upper_words(first, pos_);
      // BETWEEN's bounds bind tighter than its AND.
      clause->value = parse_expr(between ? kPrecAnd : kPrecLowest);
      if (failed_ || !(between ? expect(Keyword::And) : expect(Keyword::To))) return nullptr;
      clause->upper_word = between ? "AND" : "TO";
      clause->upper = parse_expr(between ? kPrecAnd : kPrecLowest);
      return failed_ ? nullptr : clause;
    }
    if (at_word("CONTAINED") && at(Keyword::In, 1)) {
      advance();
      advance();
    } else {
      if (!expect(Keyword::As) || !accept_word("OF")) return fail("AS OF");
      value = true;
    }
  } else if (at(Keyword::Use) || at_word("FORCE") || at(Keyword::Ignore)) {
    advance();
    advance();  // INDEX or KEY
    if (accept(Keyword::For)) {
      if (at(Keyword::Join)) {
        advance();
      } else if ((at(Keyword::Order) || at(Keyword::Group)) && at(Keyword::By, 1)) {
        advance();
        advance();
      } else {
        return fail("JOIN, ORDER BY or GROUP BY");
      }
    }
  } else {
    advance();  // WITH, AT, BEFORE, CHANGES, END
  }
  clause->words = upper_words(first, pos_);
  if (value) {
    clause->value = parse_expr();
    return failed_ ? nullptr : clause;
  }
  if (!expect(TokenKind::LParen, "'('")) return nullptr;
  clause->has_args = true;
  Function holder;
  if (!parse_function_args(holder)) return nullptr;
  clause->args = holder.args;
  return clause;
}

bool Parser::at_sample() const {
  if (at(Keyword::Tablesample)) return true;
  if (at(Keyword::Sample)) {
    return at(TokenKind::LParen, 1) || at(TokenKind::Number, 1) || (at(TokenKind::Word, 1) && at(TokenKind::LParen, 2));
  }
  return at(Keyword::Using) && at(Keyword::Sample, 1);
}

const TableSample* Parser::parse_sample(bool before_alias) {
  auto* sample = arena_.make<TableSample>();
  sample->before_alias = before_alias;
  if (accept(Keyword::Using)) {
    sample->syntax = SampleSyntax::UsingSample;
  } else if (at(Keyword::Sample)) {
    sample->syntax = SampleSyntax::Sample;
  }
  advance();  // TABLESAMPLE or SAMPLE
  if (at(TokenKind::Word) && at(TokenKind::LParen, 1)) sample->method = advance().text;
  sample->parenthesized = accept(TokenKind::LParen);  // TABLESAMPLE 10% goes without
  if (sample->parenthesized && at_word("BUCKET")) {
    // TABLESAMPLE (BUCKET 1 OUT OF 4 [ON x])
    advance();
    sample->bucket = true;
    sample->quantity = parse_expr(kPrecMultiply);
    if (failed_) return nullptr;
    if (!accept_word("OUT") || !accept_word("OF")) return fail("OUT OF");
    sample->bucket_total = parse_expr(kPrecMultiply);
    if (!failed_ && accept(Keyword::On)) sample->bucket_on = parse_expr();
    if (failed_ || !expect(TokenKind::RParen, "')'")) return nullptr;
    return sample;
  }
  sample->quantity = parse_expr(kPrecMultiply);
  if (failed_) return nullptr;
  if (sample->syntax == SampleSyntax::Sample && !sample->parenthesized) {
    // ClickHouse: SAMPLE 1/10 [OFFSET 1/2], where / is part of the ratio.
    if (accept(TokenKind::Slash)) {
      auto* ratio = make_node<Binary>(sample->quantity->position);
      ratio->op = BinaryOp::Divide;
      ratio->left = sample->quantity;
      ratio->right = parse_expr(kPrecMultiply);
      sample->quantity = ratio;
    }
    if (!failed_ && accept(Keyword::Offset)) sample->offset = parse_expr(kPrecAdd);
    return failed_ ? nullptr : sample;
  }
  if (accept(Keyword::Percent)) {
    sample->unit = SampleUnit::Percent;
  } else if (accept(TokenKind::Percent)) {
    sample->unit = SampleUnit::PercentSign;
  } else if (accept(Keyword::Rows)) {
    sample->unit = SampleUnit::Rows;
  }
  if (sample->parenthesized && !expect(TokenKind::RParen, "')'")) return nullptr;
  if (sample->syntax == SampleSyntax::UsingSample && at(TokenKind::LParen) && at(TokenKind::Word, 1)) {
    advance();
    sample->method = advance().text;
    sample->method_after = true;
    if (accept(TokenKind::Comma)) {
      sample->seed_syntax = SeedSyntax::Seed;
      sample->seed = parse_expr();
    }
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return sample;
  }
  if (at(Keyword::Repeatable) || at(Keyword::Seed)) {
    sample->seed_syntax = at(Keyword::Seed) ? SeedSyntax::Seed : SeedSyntax::Repeatable;
    advance();
    if (!expect(TokenKind::LParen, "'('")) return nullptr;
    sample->seed = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
  }
  return failed_ ? nullptr : sample;
}

const TableFactor* Parser::parse_pivot(const TableFactor* source) {
  Nest nest(*this);
  auto* pivot = make_node<Pivot>(source ? source->position : peek().position);
  pivot->source = source;
  advance();  // PIVOT
  advance();  // (
  NodeList<AliasedExpr> aggregates(*this);
  do {
    auto* aggregate = arena_.make<AliasedExpr>();
    aggregate->expr = parse_expr();
    if (failed_) return nullptr;
    aggregate->alias = parse_optional_alias();
    aggregates.push(aggregate);
  } while (accept(TokenKind::Comma) && !at(Keyword::For));
  pivot->aggregates = aggregates.finish();
  if (!expect(Keyword::For)) return nullptr;
  pivot->column = parse_expr(kPrecLike);
  if (!expect(Keyword::In) || !expect(TokenKind::LParen, "'('")) return nullptr;
  if (accept(Keyword::Any)) {
    pivot->any = true;
    if (at(Keyword::Order) && at(Keyword::By, 1)) pivot->any_order_by = parse_order_by();
  } else if (query_ahead()) {
    pivot->values_query = parse_query();
  } else {
    NodeList<AliasedExpr> values(*this);
    do {
      auto* value = arena_.make<AliasedExpr>();
      value->expr = parse_expr();
      if (failed_) return nullptr;
      value->alias = parse_optional_alias();
      values.push(value);
    } while (accept(TokenKind::Comma) && !at(TokenKind::RParen));
    pivot->values = values.finish();
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  if (at(Keyword::Default) && at(Keyword::On, 1) && at(Keyword::Null, 2)) {
    advance();
    advance();
    advance();
    if (!expect(TokenKind::LParen, "'('")) return nullptr;
    pivot->default_on_null = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  pivot->alias = parse_optional_table_alias();
  return failed_ ? nullptr : pivot;
}

const TableFactor* Parser::parse_unpivot(const TableFactor* source) {
  Nest nest(*this);
  auto* unpivot = make_node<Unpivot>(source ? source->position : peek().position);
  unpivot->source = source;
  advance();  // UNPIVOT
  if (accept(Keyword::Include)) {
    unpivot->nulls = UnpivotNulls::Include;
  } else if (accept(Keyword::Exclude)) {
    unpivot->nulls = UnpivotNulls::Exclude;
  }
  if (unpivot->nulls != UnpivotNulls::None && !expect(Keyword::Nulls)) return nullptr;
  if (!expect(TokenKind::LParen, "'('")) return nullptr;
  if (at(TokenKind::LParen)) {
    unpivot->value_parenthesized = true;
    unpivot->value_columns = parse_ident_list();
  } else {
    Collector<Ident> value(idents_, arena_);
    if (auto ident = parse_ident(NameRule::Column)) value.push(*ident);
    unpivot->value_columns = value.finish();
  }
  if (failed_ || !expect(Keyword::For)) return nullptr;
  auto name = parse_ident(NameRule::Column);
  if (!name) return nullptr;
  unpivot->name_column = *name;
  if (!expect(Keyword::In) || !expect(TokenKind::LParen, "'('")) return nullptr;
  NodeList<AliasedExpr> columns(*this);
  do {
    auto* column = arena_.make<AliasedExpr>();
    column->expr = parse_expr();
    if (failed_) return nullptr;
    if (at(Keyword::As) && at(TokenKind::Number, 1)) {
      advance();
      const Token& number = advance();  // q1 AS 1 (BigQuery)
      column->alias = arena_.make<Ident>(Ident{number.text, QuoteStyle::None, number.position});
    } else {
      column->alias = parse_optional_alias();
    }
    columns.push(column);
  } while (accept(TokenKind::Comma) && !at(TokenKind::RParen));
  unpivot->columns = columns.finish();
  if (!expect(TokenKind::RParen, "')'") || !expect(TokenKind::RParen, "')'")) return nullptr;
  unpivot->alias = parse_optional_table_alias();
  return failed_ ? nullptr : unpivot;
}

}  // namespace sql::detail

namespace sql::detail {

// Words kept as written up to the next of the stop words (upper case) at parenthesis
// depth zero, or the closing parenthesis of the enclosing clause.
std::string_view Parser::words_until(std::initializer_list<std::string_view> stops) {
  return kept_as_written(0, [&] {
    for (std::string_view word : stops) {
      if (at_word(word)) return true;
    }
    return false;
  });
}

// MATCH_RECOGNIZE ( [PARTITION BY ...] [ORDER BY ...] [MEASURES e AS n, ...]
//   [ONE ROW PER MATCH | ALL ROWS PER MATCH ...] [AFTER MATCH SKIP ...]
//   PATTERN ( ... ) [SUBSET ...] DEFINE v AS cond, ... ) [AS x]
const TableFactor* Parser::parse_match_recognize(const TableFactor* source) {
  Nest nest(*this);
  auto* match = make_node<MatchRecognize>(source->position);
  match->source = source;
  advance();  // MATCH_RECOGNIZE
  advance();  // (
  if (at(Keyword::Partition) && at(Keyword::By, 1)) {
    advance();
    advance();
    match->partition_by = parse_expr_list();
  }
  if (!failed_ && at(Keyword::Order) && at(Keyword::By, 1)) match->order_by = parse_order_by();
  if (!failed_ && accept_word("MEASURES")) match->measures = parse_aliased_list();
  if (failed_) return nullptr;
  if (at_word("ONE") || at(Keyword::All)) match->rows_per_match = words_until({"AFTER", "PATTERN", "SUBSET", "DEFINE"});
  if (at_word("AFTER")) match->after_match = words_until({"PATTERN", "SUBSET", "DEFINE"});
  if (!accept_word("PATTERN") || !expect(TokenKind::LParen, "'('")) return failed_ ? nullptr : fail("PATTERN");
  match->pattern = words_until({});
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  if (accept_word("SUBSET")) match->subset = words_until({"DEFINE"});
  if (accept_word("DEFINE")) {
    NodeList<AliasedExpr> defines(*this);
    do {
      auto* define = arena_.make<AliasedExpr>();
      define->alias = parse_ident_node(NameRule::AnyWord);
      if (failed_ || !expect(Keyword::As)) return nullptr;
      define->expr = parse_expr();
      if (failed_) return nullptr;
      defines.push(define);
    } while (accept(TokenKind::Comma));
    match->defines = defines.finish();
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  match->alias = parse_optional_table_alias();
  return failed_ ? nullptr : match;
}

}  // namespace sql::detail
