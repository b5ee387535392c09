// Queries: WITH, set operations, VALUES, ORDER BY, LIMIT, OFFSET and FETCH.
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

struct SetOperatorInfo {
  SetOperator op;
  int precedence;  // INTERSECT binds tighter than UNION and EXCEPT
};

std::optional<SetOperatorInfo> set_operator(const Token& token) {
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return std::nullopt;
  switch (token.keyword) {
    case Keyword::Union: return SetOperatorInfo{SetOperator::Union, 1};
    case Keyword::Except: return SetOperatorInfo{SetOperator::Except, 1};
    case Keyword::Minus: return SetOperatorInfo{SetOperator::Minus, 1};
    case Keyword::Intersect: return SetOperatorInfo{SetOperator::Intersect, 2};
    default: return std::nullopt;
  }
}

bool starts_dml(const Token& token) {
  return token.kind == TokenKind::Word && token.quote == QuoteStyle::None &&
         (token.keyword == Keyword::Insert || token.keyword == Keyword::Update ||
          token.keyword == Keyword::Delete || token.keyword == Keyword::Merge);
}

}  // namespace

const Query* Parser::parse_query() {
  Nest nest(*this);
  const Token& start = peek();
  const With* with = nullptr;
  if (at(Keyword::With)) {
    with = parse_with();
    if (failed_) return nullptr;
    if (depth_ == 1 && starts_dml(peek())) {
      other_statement_ = true;
      return nullptr;
    }
  }
  const SetExpr* body = parse_set_expr(0);
  if (failed_) return nullptr;
  return parse_query_after(start, with, body);
}

const Query* Parser::parse_query_after(const Token& start, const With* with, const SetExpr* body) {
  auto* query = arena_.make<Query>();
  query->position = start.position;
  query->with = with;
  query->body = body;
  parse_query_tail(*query);
  return failed_ ? nullptr : query;
}

const With* Parser::parse_with() {
  auto* with = arena_.make<With>();
  with->position = advance().position;
  with->recursive = accept(Keyword::Recursive);
  NodeList<Cte> ctes(*this);
  do {
    const Cte* cte = parse_cte();
    if (!cte) return nullptr;
    ctes.push(cte);
  } while (accept(TokenKind::Comma));
  with->ctes = ctes.finish();
  return with;
}

const Cte* Parser::parse_cte() {
  auto* cte = arena_.make<Cte>();
  auto name = parse_ident(NameRule::Column);
  if (!name) return nullptr;
  cte->name = *name;
  if (at(TokenKind::LParen)) cte->columns = parse_ident_list();
  if (!expect(Keyword::As)) return nullptr;
  if (accept(Keyword::Materialized)) {
    cte->materialization = Materialization::Materialized;
  } else if (accept(Keyword::Not, Keyword::Materialized)) {
    cte->materialization = Materialization::NotMaterialized;
  }
  if (!expect(TokenKind::LParen, "'('")) return nullptr;
  cte->query = parse_query();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return cte;
}

const SetExpr* Parser::parse_set_expr(int min_precedence) {
  Nest nest(*this);
  const SetExpr* left = parse_set_operand();
  if (failed_) return nullptr;
  return continue_set_expr(left, min_precedence);
}

const SetExpr* Parser::continue_set_expr(const SetExpr* left, int min_precedence) {
  int height = frame_height();
  for (;;) {
    auto info = set_operator(peek());
    if (!info || info->precedence <= min_precedence) return left;
    advance();
    auto* operation = set_node<SetOperation>(left->position);
    operation->op = info->op;
    if (accept(Keyword::All)) {
      operation->quantifier = accept(Keyword::By, Keyword::Name) ? SetQuantifier::AllByName : SetQuantifier::All;
    } else if (accept(Keyword::Distinct)) {
      operation->quantifier =
          accept(Keyword::By, Keyword::Name) ? SetQuantifier::DistinctByName : SetQuantifier::Distinct;
    } else if (accept(Keyword::By, Keyword::Name)) {
      operation->quantifier = SetQuantifier::ByName;
    }
    int saved = begin_measure();
    operation->right = parse_set_expr(info->precedence);
    int below = end_measure(saved);
    if (failed_ || !grow(height, below)) return nullptr;
    operation->left = left;
    left = operation;
  }
}

const SetExpr* Parser::parse_set_operand() {
  Nest nest(*this);
  if (at(Keyword::Select)) return parse_select();
  if (at(Keyword::Values)) return parse_values();
  if (at(TokenKind::LParen)) {
    const Token& open = advance();
    const Query* query = parse_query();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    auto* parenthesized = set_node<ParenthesizedQuery>(open.position);
    parenthesized->query = query;
    return parenthesized;
  }
  return fail("SELECT, VALUES or '('");
}

const Values* Parser::parse_values() {
  auto* values = set_node<Values>(advance().position);
  NodeList<ValuesRow> rows(*this);
  do {
    auto* row = arena_.make<ValuesRow>();
    row->position = peek().position;
    if (!expect(TokenKind::LParen, "'('")) return nullptr;
    row->items = parse_expr_list();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    rows.push(row);
  } while (accept(TokenKind::Comma));
  values->rows = rows.finish();
  return values;
}

void Parser::parse_query_tail(Query& query) {
  if (at(Keyword::Order) && at(Keyword::By, 1)) query.order_by = parse_order_by();
  for (;;) {
    if (!query.limit && !query.limit_all && accept(Keyword::Limit)) {
      if (accept(Keyword::All)) {
        query.limit_all = true;
      } else {
        query.limit = parse_expr();
      }
    } else if (!query.offset && accept(Keyword::Offset)) {
      query.offset = parse_expr();
      if (accept(Keyword::Row)) {
        query.offset_rows = OffsetRows::Row;
      } else if (accept(Keyword::Rows)) {
        query.offset_rows = OffsetRows::Rows;
      }
    } else if (!query.fetch && at(Keyword::Fetch)) {
      query.fetch = parse_fetch();
    } else {
      return;
    }
    if (failed_) return;
  }
}

const OrderBy* Parser::parse_order_by() {
  auto* order_by = arena_.make<OrderBy>();
  order_by->position = advance().position;
  advance();  // BY
  if (at(Keyword::All) && !at(TokenKind::LParen, 1)) {
    advance();
    order_by->all = true;
    parse_sort_options(order_by->all_direction, order_by->all_nulls);
    return order_by;
  }
  NodeList<OrderByItem> items(*this);
  do {
    auto* item = arena_.make<OrderByItem>();
    item->expr = parse_expr();
    if (failed_ || !parse_sort_options(item->direction, item->nulls)) return nullptr;
    items.push(item);
  } while (accept(TokenKind::Comma));
  order_by->items = items.finish();
  return order_by;
}

bool Parser::parse_sort_options(SortDirection& direction, NullsOrder& nulls) {
  if (accept(Keyword::Asc)) {
    direction = SortDirection::Asc;
  } else if (accept(Keyword::Desc)) {
    direction = SortDirection::Desc;
  }
  if (accept(Keyword::Nulls)) {
    if (accept(Keyword::First)) {
      nulls = NullsOrder::First;
    } else if (accept(Keyword::Last)) {
      nulls = NullsOrder::Last;
    } else {
      fail("FIRST or LAST");
      return false;
    }
  }
  return true;
}

const Fetch* Parser::parse_fetch() {
  advance();  // FETCH
  auto* fetch = arena_.make<Fetch>();
  if (accept(Keyword::Next)) {
    fetch->next = true;
  } else if (!expect(Keyword::First)) {
    return nullptr;
  }
  if (!at(Keyword::Row) && !at(Keyword::Rows)) {
    fetch->quantity = parse_expr(kPrecOther);
    fetch->percent = accept(Keyword::Percent);
  }
  if (accept(Keyword::Row)) {
    fetch->row = true;
  } else if (!expect(Keyword::Rows)) {
    return nullptr;
  }
  if (accept(Keyword::With)) {
    if (!expect(Keyword::Ties)) return nullptr;
    fetch->with_ties = true;
  } else if (!expect(Keyword::Only)) {
    return nullptr;
  }
  return fetch;
}

}  // namespace sql::detail
