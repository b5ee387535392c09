// FROM items: table factors, joins, samples, PIVOT and UNPIVOT.
#include <algorithm>
#include <array>
#include <iterator>

#include "sql/join_words.h"
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

bool is_word(const Token& token, Keyword keyword) {
  return token.kind == TokenKind::Word && token.quote == QuoteStyle::None && token.keyword == keyword;
}

}  // namespace

const TableWithJoins* Parser::parse_table_with_joins() {
  auto* item = arena_.make<TableWithJoins>();
  item->relation = parse_table_factor();
  if (failed_) return nullptr;
  NodeList<Join> joins(*this);
  while (const Join* join = parse_join()) joins.push(join);
  if (failed_) return nullptr;
  item->joins = joins.finish();
  return item;
}

// [GLOBAL] [NATURAL] <words of a row of kJoinWords> [DIRECTED] JOIN, then the relation and its
// constraint.
// The keywords a join operator may start with (after GLOBAL and NATURAL).
constexpr auto kJoinStarts = [] {
  std::array<bool, 1024> starts{};
  for (const JoinWords& row : kJoinWords) {
    starts[static_cast<size_t>(row.words[0] == Keyword::None ? row.last : row.words[0])] = true;
  }
  starts[static_cast<size_t>(Keyword::Global)] = true;
  starts[static_cast<size_t>(Keyword::Natural)] = true;
  return starts;
}();

const Join* Parser::parse_join() {
  const Token& start = peek();
  // Most calls find no join: one lookup says so.
  if (start.kind != TokenKind::Word || start.quote != QuoteStyle::None ||
      !kJoinStarts[static_cast<size_t>(start.keyword)]) {
    return nullptr;
  }
  size_t ahead = 0;
  bool global = is_word(peek(ahead), Keyword::Global);
  if (global) ++ahead;
  bool natural = is_word(peek(ahead), Keyword::Natural);
  if (natural) ++ahead;
  const JoinWords* found = nullptr;
  bool directed = false;
  for (const JoinWords& row : kJoinWords) {
    size_t at = ahead;
    bool match = true;
    for (Keyword word : row.words) {
      if (word == Keyword::None) break;
      if (!is_word(peek(at), word)) {
        match = false;
        break;
      }
      ++at;
    }
    if (!match) continue;
    bool directed_here = row.last == Keyword::Join && at_word("DIRECTED", at);
    if (!is_word(peek(at + (directed_here ? 1 : 0)), row.last)) continue;
    found = &row;
    directed = directed_here;
    ahead = at + (directed ? 1 : 0) + 1;
    break;
  }
  if (!found) {
    // Reserved join words that lead to no JOIN: LEFT b, NATURAL at the end.
    auto join_word = [](const Token& token) {
      return token.kind == TokenKind::Word && token.quote == QuoteStyle::None && reserved_as_alias(token.keyword) &&
             std::any_of(std::begin(kJoinWords), std::end(kJoinWords), [&](const JoinWords& row) {
               return row.words[0] == token.keyword || row.words[1] == token.keyword;
             });
    };
    if (!global && !natural && !join_word(peek())) return nullptr;
    for (size_t i = 0; i < ahead; ++i) advance();
    bool words = false;
    while (join_word(peek())) {
      advance();
      words = true;
    }
    return fail(natural && !words ? "JOIN after NATURAL" : "JOIN");
  }
  for (size_t i = 0; i < ahead; ++i) advance();

  auto* join = arena_.make<Join>();
  join->position = start.position;
  join->op = found->op;
  join->strictness = found->strictness;
  join->global = global;
  join->directed = directed;
  bool array = join->op == JoinOperator::ArrayJoin || join->op == JoinOperator::LeftArrayJoin;
  join->relation = array ? parse_array_join_items() : parse_table_factor();
  if (failed_) return nullptr;
  if (at(Keyword::MatchCondition) && at(TokenKind::LParen, 1)) {
    advance();
    advance();
    join->match_condition = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
  }
  if (natural) {
    join->constraint = JoinConstraint::Natural;
  } else if (accept(Keyword::On)) {
    join->constraint = JoinConstraint::On;
    join->on = parse_expr();
  } else if (at(Keyword::Using) && (at(TokenKind::LParen, 1) || is_name(peek(1), NameRule::Column))) {
    advance();
    join->constraint = JoinConstraint::Using;
    if (at(TokenKind::LParen)) {
      join->using_columns = parse_ident_list();
    } else {
      join->using_parenthesized = false;  // USING a, b
      Collector<Ident> columns(idents_, arena_);
      do {
        auto column = parse_ident(NameRule::Column);
        if (!column) return nullptr;
        columns.push(*column);
      } while (accept(TokenKind::Comma) && is_name(peek(), NameRule::Column) && !at(TokenKind::LParen, 1) &&
               !at(TokenKind::Dot, 1));
      join->using_columns = columns.finish();
    }
  }
  return failed_ ? nullptr : join;
}

// ARRAY JOIN a AS x, b AS y
const TableFactor* Parser::parse_array_join_items() {
  Nest nest(*this);
  auto* items = factor_node<ArrayJoinItems>(peek().position);
  items->items = parse_aliased_list();
  return failed_ ? nullptr : items;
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
  } while (accept(TokenKind::Comma));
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
  } else if (at(Keyword::Values)) {
    // FROM VALUES (1, 2) t (a, b): a derived table without parentheses. It renders with
    // them, so it takes the levels that its parenthesized query would.
    auto* derived = factor_node<Derived>(peek().position);
    const Token& start = peek();
    Nest query_level(*this);
    Nest body_level(*this);
    const SetExpr* values = parse_set_operand();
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
  if (parenthesized_query_ahead() && may_try_query()) {
    Checkpoint point = checkpoint();
    bool direct = at_query_start(1);
    advance();
    const Query* query = parse_query();
    if (!failed_ && accept(TokenKind::RParen)) {
      auto* derived = factor_node<Derived>(open.position);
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
  auto* nested = factor_node<NestedJoin>(open.position);
  nested->inner = parse_table_with_joins();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  nested->alias = parse_optional_table_alias();
  return failed_ ? nullptr : nested;
}

const TableFactor* Parser::parse_unnest(bool lateral) {
  auto* unnest = factor_node<Unnest>(advance().position);
  unnest->lateral = lateral;
  advance();  // (
  unnest->arrays = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  if (accept(Keyword::With, Keyword::Ordinality)) unnest->with_ordinality = true;
  unnest->alias = parse_optional_table_alias();
  if (at(Keyword::With) && is_word(peek(1), Keyword::Offset)) {
    advance();
    advance();
    unnest->with_offset = true;
    if (accept(Keyword::As)) {
      unnest->offset_alias = parse_ident_node(NameRule::AnyWord);
    } else if (is_name(peek(), NameRule::Alias)) {
      unnest->offset_alias = parse_ident_node(NameRule::Alias);
    }
  }
  return failed_ ? nullptr : unnest;
}

const TableFactor* Parser::parse_named_table(bool lateral) {
  if (!is_name(peek(), NameRule::Column)) return fail("a table, a subquery or '('");
  auto* table = factor_node<Table>(peek().position);
  table->lateral = lateral;
  table->name = parse_table_name();
  if (failed_) return nullptr;
  if (at(TokenKind::LParen)) {
    Function holder;
    advance();
    table->has_args = true;
    if (!parse_function_args(holder)) return nullptr;
    table->args = holder.args;
    if (accept(Keyword::With, Keyword::Ordinality)) table->with_ordinality = true;
  }
  NodeList<TableClause> clauses(*this);
  parse_table_clauses(clauses, false);
  if (failed_) return nullptr;
  table->final = accept(Keyword::Final);
  if (at_sample()) table->sample = parse_sample(true);
  table->alias = parse_optional_table_alias();
  if (failed_) return nullptr;
  if (table->alias) {
    parse_table_clauses(clauses, true);
    if (!table->final) table->final = accept(Keyword::Final);
  }
  if (!table->sample && at_sample()) table->sample = parse_sample(false);
  table->clauses = clauses.finish();
  return failed_ ? nullptr : table;
}

// Table names also take forms that only a FROM clause has: project-a.dataset.t (parts
// with dashes, written without spaces) and db..t (an empty part: the default schema).
ObjectName Parser::parse_table_name() {
  // Most names are one plain part: no list to build.
  if (is_name(peek(), NameRule::Column) && !at(TokenKind::Dot, 1) && !at(TokenKind::Minus, 1)) {
    auto* part = arena_.make<Ident>(ident_of(advance()));
    return ObjectName{std::span<const Ident>(part, 1)};
  }
  Collector<Ident> parts(idents_, arena_);
  for (;;) {
    const Token& first = peek();
    if (parts.size() > 0 && at(TokenKind::Dot)) {
      parts.push(Ident{std::string_view(), QuoteStyle::None, first.position});  // db..t
    } else {
      if (!is_name(first, parts.size() == 0 ? NameRule::Column : NameRule::AnyWord)) {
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
  if (at(Keyword::For)) return at_word("SYSTEM_TIME", 1) || at_word("SYSTEM_VERSION", 1) ||
                               ((at(Keyword::Timestamp, 1) || at_word("VERSION", 1)) && at(Keyword::As, 2));
  if (at(Keyword::Use) || at_word("FORCE") || at(Keyword::Ignore)) return at_word("INDEX", 1) || at_word("KEY", 1);
  if (at(Keyword::At) || at_word("BEFORE") || at_word("CHANGES")) {
    return at(TokenKind::LParen, 1) && at(TokenKind::FatArrow, 3);
  }
  return (at_word("VERSION") || at(Keyword::Timestamp)) && at(Keyword::As, 1) && at_word("OF", 2);
}

void Parser::parse_table_clauses(NodeList<TableClause>& clauses, bool after_alias) {
  while (!failed_ && table_clause_ahead()) {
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
  if (at(Keyword::For) || at_word("VERSION") || at(Keyword::Timestamp)) {
    advance();
    if (at_word("SYSTEM_TIME") || at_word("SYSTEM_VERSION") || at_word("VERSION") || at(Keyword::Timestamp)) advance();
    if (accept(Keyword::All)) {
      clause->words = upper_words(first, pos_);
      return clause;
    }
    if (!expect(Keyword::As) || !accept_word("OF")) return fail("AS OF");
    value = true;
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
    advance();  // WITH, AT, BEFORE, CHANGES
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
  sample->parenthesized = accept(TokenKind::LParen);
  if (!sample->parenthesized && sample->syntax == SampleSyntax::Tablesample) return fail("'('");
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
      auto* ratio = expr_node<Binary>(sample->quantity->position);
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
  auto* pivot = factor_node<Pivot>(source ? source->position : peek().position);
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
  } while (accept(TokenKind::Comma));
  pivot->aggregates = aggregates.finish();
  if (!expect(Keyword::For)) return nullptr;
  pivot->column = parse_expr(kPrecLike);
  if (!expect(Keyword::In) || !expect(TokenKind::LParen, "'('")) return nullptr;
  if (accept(Keyword::Any)) {
    pivot->any = true;
    if (at(Keyword::Order) && at(Keyword::By, 1)) pivot->any_order_by = parse_order_by();
  } else if (at_query_start()) {
    pivot->values_query = parse_query();
  } else {
    NodeList<AliasedExpr> values(*this);
    do {
      auto* value = arena_.make<AliasedExpr>();
      value->expr = parse_expr();
      if (failed_) return nullptr;
      value->alias = parse_optional_alias();
      values.push(value);
    } while (accept(TokenKind::Comma));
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
  auto* unpivot = factor_node<Unpivot>(source ? source->position : peek().position);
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
    column->alias = parse_optional_alias();
    columns.push(column);
  } while (accept(TokenKind::Comma));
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
  const Token& first = peek();
  const Token* last = nullptr;
  int depth = 0;
  for (;;) {
    if (at(TokenKind::End)) break;
    if (depth == 0) {
      if (at(TokenKind::RParen)) break;
      bool stop = false;
      for (std::string_view word : stops) stop = stop || at_word(word);
      if (stop) break;
    }
    if (at(TokenKind::LParen)) ++depth;
    if (at(TokenKind::RParen)) --depth;
    last = &advance();
  }
  return last ? span_text(first, *last) : std::string_view();
}

// MATCH_RECOGNIZE ( [PARTITION BY ...] [ORDER BY ...] [MEASURES e AS n, ...]
//   [ONE ROW PER MATCH | ALL ROWS PER MATCH ...] [AFTER MATCH SKIP ...]
//   PATTERN ( ... ) [SUBSET ...] DEFINE v AS cond, ... ) [AS x]
const TableFactor* Parser::parse_match_recognize(const TableFactor* source) {
  Nest nest(*this);
  auto* match = factor_node<MatchRecognize>(source->position);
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
