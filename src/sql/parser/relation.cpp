// FROM items: table factors, joins, samples, PIVOT and UNPIVOT.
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

const Join* Parser::parse_join() {
  const Token& start = peek();
  bool natural = false;
  size_t words = 0;  // words of the operator before JOIN (or APPLY)
  JoinOperator op = JoinOperator::Join;
  auto word = [&](Keyword keyword) { return is_word(peek(words), keyword); };
  if (word(Keyword::Natural)) {
    natural = true;
    ++words;
  }
  if (word(Keyword::Join)) {
    op = JoinOperator::Join;
  } else if (word(Keyword::Inner)) {
    op = JoinOperator::Inner;
    ++words;
  } else if (word(Keyword::Left) || word(Keyword::Right)) {
    bool left = word(Keyword::Left);
    ++words;
    if (word(Keyword::Outer)) {
      op = left ? JoinOperator::LeftOuter : JoinOperator::RightOuter;
      ++words;
    } else if (!natural && word(Keyword::Semi)) {
      op = left ? JoinOperator::LeftSemi : JoinOperator::RightSemi;
      ++words;
    } else if (!natural && word(Keyword::Anti)) {
      op = left ? JoinOperator::LeftAnti : JoinOperator::RightAnti;
      ++words;
    } else {
      op = left ? JoinOperator::Left : JoinOperator::Right;
    }
  } else if (word(Keyword::Full)) {
    ++words;
    op = JoinOperator::Full;
    if (word(Keyword::Outer)) {
      op = JoinOperator::FullOuter;
      ++words;
    }
  } else if (natural) {
    advance();
    return fail("JOIN after NATURAL");
  } else if (word(Keyword::Cross) && is_word(peek(1), Keyword::Apply)) {
    op = JoinOperator::CrossApply;
    words = 1;
  } else if (word(Keyword::Outer) && is_word(peek(1), Keyword::Apply)) {
    op = JoinOperator::OuterApply;
    words = 1;
  } else if (word(Keyword::Cross)) {
    op = JoinOperator::Cross;
    ++words;
  } else if (word(Keyword::Semi)) {
    op = JoinOperator::Semi;
    ++words;
  } else if (word(Keyword::Anti)) {
    op = JoinOperator::Anti;
    ++words;
  } else if (word(Keyword::Asof)) {
    ++words;
    op = JoinOperator::Asof;
    if (word(Keyword::Left)) {
      op = JoinOperator::AsofLeft;
      ++words;
    }
  } else if (word(Keyword::Positional)) {
    op = JoinOperator::Positional;
    ++words;
  } else if (word(Keyword::StraightJoin)) {
    op = JoinOperator::StraightJoin;
  } else {
    return nullptr;
  }
  bool apply = op == JoinOperator::CrossApply || op == JoinOperator::OuterApply;
  Keyword last = apply ? Keyword::Apply : (op == JoinOperator::StraightJoin ? Keyword::StraightJoin : Keyword::Join);
  if (!word(last)) {
    for (size_t i = 0; i < words; ++i) advance();
    return fail(keyword_text(last));
  }
  for (size_t i = 0; i <= words; ++i) advance();

  auto* join = arena_.make<Join>();
  join->position = start.position;
  join->op = op;
  join->relation = parse_table_factor();
  if (failed_) return nullptr;
  if (natural) {
    join->constraint = JoinConstraint::Natural;
  } else if (accept(Keyword::On)) {
    join->constraint = JoinConstraint::On;
    join->on = parse_expr();
  } else if (at(Keyword::Using) && at(TokenKind::LParen, 1)) {
    advance();
    join->constraint = JoinConstraint::Using;
    join->using_columns = parse_ident_list();
  }
  return failed_ ? nullptr : join;
}

const TableFactor* Parser::parse_table_factor() {
  Nest nest(*this);
  bool lateral = accept(Keyword::Lateral);
  const TableFactor* factor = nullptr;
  if (at(TokenKind::LParen)) {
    factor = parse_parenthesized_factor(lateral);
  } else if (at(Keyword::Unnest) && at(TokenKind::LParen, 1)) {
    factor = parse_unnest(lateral);
  } else {
    factor = parse_named_table(lateral);
  }
  int height = frame_height();
  for (;;) {
    if (failed_) return nullptr;
    bool pivot = at(Keyword::Pivot) && at(TokenKind::LParen, 1);
    bool unpivot = at(Keyword::Unpivot) &&
                   (at(TokenKind::LParen, 1) || at(Keyword::Include, 1) || at(Keyword::Exclude, 1));
    if (!pivot && !unpivot) return factor;
    int saved = begin_measure();
    factor = pivot ? parse_pivot(factor) : parse_unpivot(factor);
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
  table->name = parse_object_name(NameRule::Column);
  if (failed_) return nullptr;
  if (at(TokenKind::LParen)) {
    Function holder;
    advance();
    table->has_args = true;
    if (!parse_function_args(holder)) return nullptr;
    table->args = holder.args;
    if (accept(Keyword::With, Keyword::Ordinality)) table->with_ordinality = true;
  }
  if (at_sample()) table->sample = parse_sample(true);
  table->alias = parse_optional_table_alias();
  if (!table->sample && at_sample()) table->sample = parse_sample(false);
  return failed_ ? nullptr : table;
}

bool Parser::at_sample() const {
  if (at(Keyword::Tablesample)) return true;
  if (at(Keyword::Sample)) return at(TokenKind::LParen, 1) || (at(TokenKind::Word, 1) && at(TokenKind::LParen, 2));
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
  if (sample->syntax != SampleSyntax::UsingSample && at(TokenKind::Word) && !at(TokenKind::LParen)) {
    sample->method = advance().text;
  }
  sample->parenthesized = accept(TokenKind::LParen);
  if (!sample->parenthesized && sample->syntax != SampleSyntax::UsingSample) return fail("'('");
  sample->quantity = parse_expr(kPrecMultiply);
  if (failed_) return nullptr;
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
  auto* pivot = factor_node<Pivot>(source->position);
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
  if (!expect(TokenKind::RParen, "')'") || !expect(TokenKind::RParen, "')'")) return nullptr;
  pivot->alias = parse_optional_table_alias();
  return failed_ ? nullptr : pivot;
}

const TableFactor* Parser::parse_unpivot(const TableFactor* source) {
  Nest nest(*this);
  auto* unpivot = factor_node<Unpivot>(source->position);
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
