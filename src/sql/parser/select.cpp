// SELECT: items, FROM, WHERE, GROUP BY, HAVING, WINDOW and QUALIFY.
#include "sql/ascii_case.h"
#include "sql/parser/parser.h"

namespace sql::detail {

// A list ends here when a clause starts. A column may be named after a clause word:
// GROUP and ORDER without their BY, and the words that may name a column (limit, window)
// where what follows ends a name (a comma, ')', AS) or starts a clause. The last case
// keeps "a, limit PREWHERE x" a column list: a rendered list never ends in a comma.
bool Parser::clause_ends_list(size_t ahead) const {
  const Token& token = peek(ahead);
  if (token.kind != TokenKind::Word) return true;
  if (at(Keyword::Group, ahead) || at(Keyword::Order, ahead)) return at(Keyword::By, ahead + 1);
  if (!reserved_as_column(token.keyword)) {
    const Token& next = peek(ahead + 1);
    switch (next.kind) {
      case TokenKind::Comma: case TokenKind::RParen: case TokenKind::End: case TokenKind::Semicolon: return false;
      default:
        if (at(Keyword::As, ahead + 1)) return false;
        if (at(Keyword::Group, ahead + 1) || at(Keyword::Order, ahead + 1)) return !at(Keyword::By, ahead + 2);
        return !ends_select_list(next);
    }
  }
  return true;
}

const Select* Parser::parse_select() {
  auto* select = make_node<Select>(advance().position);
  if (!parse_select_head(*select) || !parse_select_items(*select)) return nullptr;
  if (at(Keyword::Into)) select->into = parse_select_into();
  if (failed_) return nullptr;
  if (accept(Keyword::From) && !parse_from(*select)) return nullptr;
  if (!parse_select_rest(*select)) return nullptr;
  return select;
}

// FROM t [SELECT ...] [WHERE ...]: the FROM clause first; without SELECT it reads all
// columns.
const Select* Parser::parse_from_first() {
  auto* select = make_node<Select>(advance().position);
  select->from_first = true;
  if (!parse_from(*select)) return nullptr;
  if (accept(Keyword::Select) && (!parse_select_head(*select) || !parse_select_items(*select))) return nullptr;
  if (!parse_select_rest(*select)) return nullptr;
  return select;
}

// [ALL | DISTINCT [ON (...)] | DISTINCTROW] [modifiers] [TOP n] [AS STRUCT | AS VALUE]
bool Parser::parse_select_head(Select& select) {
  // SELECT all FROM t, SELECT all, x: a column named all.
  if (at(Keyword::All) && !list_ends_here(1) && !at(TokenKind::Comma, 1) && !at(TokenKind::Dot, 1)) {
    advance();
    select.quantifier = SelectQuantifier::All;
  } else if (at_word("DISTINCTROW")) {
    advance();
    select.quantifier = SelectQuantifier::DistinctRow;
  } else if (accept(Keyword::Distinct)) {
    select.quantifier = SelectQuantifier::Distinct;
    if (accept(Keyword::On)) {
      select.quantifier = SelectQuantifier::DistinctOn;
      if (!expect(TokenKind::LParen, "'('")) return false;
      select.distinct_on = parse_expr_list();
      if (!expect(TokenKind::RParen, "')'")) return false;
    }
  }
  if (at(TokenKind::Word) && peek().text.size() >= 9) select.modifiers = parse_select_modifiers();
  if (at_word("TOP") && (at(TokenKind::Number, 1) || at(TokenKind::LParen, 1) || at(TokenKind::Placeholder, 1) ||
                         at(TokenKind::Question, 1))) {
    advance();
    auto* top = arena_.make<Top>();
    top->parenthesized = accept(TokenKind::LParen);
    top->quantity = top->parenthesized ? parse_expr() : parse_expr(kPrecPostfix - 1);
    if (failed_ || (top->parenthesized && !expect(TokenKind::RParen, "')'"))) return false;
    top->percent = accept(Keyword::Percent);
    if (at(Keyword::With) && at(Keyword::Ties, 1)) {
      advance();
      advance();
      top->with_ties = true;
    }
    select.top = top;
  }
  if (at(Keyword::As) && (at_word("STRUCT", 1) || at_word("VALUE", 1))) {
    advance();
    select.select_as = at_word("STRUCT") ? SelectAs::Struct : SelectAs::Value;
    advance();
  }
  return true;
}

// MySQL's select modifiers, in any order; each is a word that no select list starts with.
std::string_view Parser::parse_select_modifiers() {
  static constexpr std::string_view kModifiers[] = {
      "HIGH_PRIORITY", "STRAIGHT_JOIN", "SQL_SMALL_RESULT", "SQL_BIG_RESULT", "SQL_BUFFER_RESULT",
      "SQL_CACHE", "SQL_NO_CACHE", "SQL_CALC_FOUND_ROWS"};
  const size_t first = pos_;
  for (;;) {
    const Token& token = peek();
    if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None || token.text.size() < 9) break;
    // A modifier never ends the list: SELECT sql_cache FROM t reads a column.
    const Token& next = peek(1);
    if (next.kind == TokenKind::Comma || next.kind == TokenKind::End || at(Keyword::From, 1)) break;
    bool modifier = false;
    for (std::string_view word : kModifiers) modifier = modifier || at_word(word);
    if (!modifier) break;
    advance();
  }
  return pos_ > first ? upper_words(first, pos_) : std::string_view();
}

bool Parser::parse_select_items(Select& select) {
  if (at_word("TRANSFORM") && at(TokenKind::LParen, 1) && transform_ahead()) {
    select.transform = parse_transform();
    return !failed_;
  }
  NodeList<SelectItem> items(*this);
  // An empty SELECT list is allowed before FROM only: SELECT FROM t.
  if (!at(Keyword::From)) {
    do {
      if (items.size() > 0 && list_ends_here()) break;
      const SelectItem* item = parse_select_item();
      if (!item) return false;
      items.push(item);
    } while (accept(TokenKind::Comma));
  }
  select.items = items.finish();
  return true;
}

// SELECT TRANSFORM (...) USING or ROW FORMAT: a script transform, not a call of the
// function transform (Spark has both).
bool Parser::transform_ahead() const {
  const size_t after = closing_paren(pos_ + 1) + 1 - pos_;
  return at(Keyword::Using, after) || (at(Keyword::Row, after) && at_word("FORMAT", after + 1));
}

// A row format kept as written: ROW FORMAT DELIMITED FIELDS TERMINATED BY ',' ..., ROW
// FORMAT SERDE 'class' WITH SERDEPROPERTIES (...), up to USING, AS or the clause after.
std::string_view Parser::row_format() {
  if (!at(Keyword::Row) || !at_word("FORMAT", 1)) return {};
  return kept_as_written(2, [&] {
    const Token& token = peek();
    const Token& before = tokens_[pos_ - 1];
    const bool defined_as = at(Keyword::As) && before.kind == TokenKind::Word && equals_ignoring_case(before.text, "DEFINED");
    return token.kind == TokenKind::Word && token.quote == QuoteStyle::None && reserved_as_alias(token.keyword) &&
           !defined_as && token.keyword != Keyword::With && token.keyword != Keyword::Null;
  });
}

const Transform* Parser::parse_transform() {
  auto* transform = arena_.make<Transform>();
  transform->position = advance().position;
  advance();  // (
  transform->inputs = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  transform->input_format = row_format();
  if (!expect(Keyword::Using)) return nullptr;
  if (!at(TokenKind::String)) return fail("a script");
  transform->script = parse_string_literal();
  if (accept(Keyword::As)) {
    transform->has_columns = true;
    transform->columns_parenthesized = accept(TokenKind::LParen);
    if (transform->columns_parenthesized) {
      transform->columns = parse_column_defs();
      if (!expect(TokenKind::RParen, "')'")) return nullptr;
    } else {
      transform->columns = comma_list<ColumnDef>(
          [&]() -> const ColumnDef* {
            auto* column = arena_.make<ColumnDef>();
            column->position = peek().position;
            column->name = parse_ident_node(NameRule::AnyWord);
            return failed_ ? nullptr : column;
          },
          [] { return false; });
    }
  }
  transform->output_format = row_format();
  return failed_ ? nullptr : transform;
}

// INTO [TEMPORARY | TEMP | UNLOGGED] [TABLE] name, INTO @a, @b, or INTO OUTFILE 'f'
// [options] and INTO DUMPFILE 'f'.
const SelectInto* Parser::parse_select_into() {
  auto* into = arena_.make<SelectInto>();
  into->position = advance().position;
  size_t first = pos_;
  if ((at_word("OUTFILE") || at_word("DUMPFILE")) && at(TokenKind::String, 1)) {
    into->words = upper_words(first, first + 1);
    advance();
    NodeList<Expr> file(*this);
    file.push(parse_string_literal());
    into->targets = file.finish();
    into->options = export_options();
    return failed_ ? nullptr : into;
  }
  while (at_word("TEMPORARY") || at_word("TEMP") || at_word("UNLOGGED") || (at_word("TABLE") && !at(TokenKind::Comma, 1) &&
                                                                          !at(Keyword::From, 1))) {
    advance();
  }
  if (pos_ > first) into->words = upper_words(first, pos_);
  into->targets = parse_expr_list();
  return failed_ ? nullptr : into;
}

// The options of INTO OUTFILE, kept as written: CHARACTER SET x, FIELDS TERMINATED BY
// ',' ENCLOSED BY '"', LINES TERMINATED BY '\n', AND STDOUT, APPEND, COMPRESSION 'gzip'
// LEVEL 3. They end where a clause starts.
std::string_view Parser::export_options() {
  return kept_as_written(0, [&] {
    const Token& token = peek();
    if (token.kind == TokenKind::String || token.kind == TokenKind::Number) return false;
    return token.kind != TokenKind::Word || token.quote != QuoteStyle::None ||
           (token.keyword != Keyword::And && reserved_as_alias(token.keyword)) || at_word("FORMAT") ||
           at_word("SETTINGS") || (at_word("LOCK") && at(Keyword::In, 1));
  });
}

bool Parser::parse_from(Select& select) { return parse_from_items(select.from, select.lateral_views); }

// FROM items, then any LATERAL VIEWs: those of a SELECT, or of a parenthesized group.
bool Parser::parse_from_items(List<TableWithJoins>& items, List<LateralView>& views) {
  NodeList<TableWithJoins> from(*this);
  do {
    const TableWithJoins* item = parse_table_with_joins();
    if (!item) return false;
    from.push(item);
  } while (accept(TokenKind::Comma) && !list_ends_here());
  items = from.finish();
  if (at(Keyword::Lateral) && at_word("VIEW", 1)) {
    NodeList<LateralView> list(*this);
    while (at(Keyword::Lateral) && at_word("VIEW", 1)) {
      const LateralView* view = parse_lateral_view();
      if (!view) return false;
      list.push(view);
    }
    views = list.finish();
  }
  return true;
}

// LATERAL VIEW [OUTER] explode(x) [t] [AS a, b]
const LateralView* Parser::parse_lateral_view() {
  auto* view = arena_.make<LateralView>();
  view->position = advance().position;
  advance();  // VIEW
  view->outer = accept(Keyword::Outer);
  view->function = parse_expr(kPrecPostfix - 1);
  if (failed_) return nullptr;
  if (is_name(peek(), NameRule::Alias) && !clause_ahead() && !at(Keyword::As)) {
    view->table_alias = arena_.make<Ident>(ident_of(advance()));
  }
  if (accept(Keyword::As)) {
    Collector<Ident> columns(idents_, arena_);
    do {
      auto column = parse_ident(NameRule::AnyWord);
      if (!column) return nullptr;
      columns.push(*column);
    } while (accept(TokenKind::Comma));
    view->columns = columns.finish();
  }
  return failed_ ? nullptr : view;
}

// PREWHERE, WHERE, CONNECT BY, GROUP BY, HAVING, QUALIFY and WINDOW.
bool Parser::parse_select_rest(Select& select) {
  if (accept(Keyword::Prewhere)) select.prewhere = parse_expr();
  if (accept(Keyword::Where)) select.where = parse_expr();
  if (failed_ || !parse_connect_by(select)) return false;
  if (at(Keyword::Group) && at(Keyword::By, 1)) select.group_by = parse_group_by();
  if (accept(Keyword::Having)) select.having = parse_expr();
  for (;;) {
    if (!select.qualify && accept(Keyword::Qualify)) {
      select.qualify = parse_expr();
    } else if (select.windows.empty() && at(Keyword::Window)) {
      select.windows = parse_named_windows();
    } else {
      break;
    }
    if (failed_) return false;
  }
  return !failed_;
}

// START WITH a CONNECT BY [NOCYCLE] PRIOR b = c, in either order.
bool Parser::parse_connect_by(Select& select) {
  for (;;) {
    if (!select.start_with && at_word("START") && at(Keyword::With, 1)) {
      advance();
      advance();
      select.start_with_first = select.connect_by == nullptr;
      select.start_with = parse_expr();
    } else if (!select.connect_by && at_word("CONNECT") && at(Keyword::By, 1)) {
      advance();
      advance();
      select.connect_by_nocycle = accept_word("NOCYCLE");
      ++in_connect_by_;
      select.connect_by = parse_expr();
      --in_connect_by_;
    } else {
      return !failed_;
    }
    if (failed_) return false;
  }
}

// t.*, "s"."t".* : a dotted name ending in '.' '*'.
bool Parser::qualified_wildcard_ahead() const {
  size_t ahead = 0;
  if (!is_name(peek(), NameRule::AnyWord)) return false;
  for (;;) {
    ++ahead;
    if (!at(TokenKind::Dot, ahead)) return false;
    ++ahead;
    if (at(TokenKind::Star, ahead)) return true;
    if (!is_name(peek(ahead), NameRule::AnyWord)) return false;
  }
}

// t.*, s.t.* as a wildcard expression: one level of its own below whatever holds it.
const Expr* Parser::parse_qualified_wildcard() {
  Nest nest(*this);
  auto* wildcard = make_node<Wildcard>(peek().position);
  wildcard->qualifier = parse_object_name(NameRule::AnyWord);
  advance();  // .
  advance();  // *
  return wildcard;
}

// *COLUMNS(...): a star before COLUMNS unpacks the columns it names.
bool Parser::unpack_ahead() const { return at(TokenKind::Star) && at_word("COLUMNS", 1) && at(TokenKind::LParen, 2); }

const SelectItem* Parser::parse_select_item() {
  auto* item = arena_.make<SelectItem>();
  item->position = peek().position;
  if (at(TokenKind::Star) && !unpack_ahead()) {
    item->kind = SelectItemKind::Wildcard;
    item->star = advance().position;
    item->modifiers = parse_star_modifiers();
    return failed_ ? nullptr : item;
  }
  if (qualified_wildcard_ahead()) {
    item->kind = SelectItemKind::QualifiedWildcard;
    item->qualifier = parse_object_name(NameRule::AnyWord);
    advance();  // .
    item->star = advance().position;
    item->modifiers = parse_star_modifiers();
    return failed_ ? nullptr : item;
  }
  item->expr = parse_expr();
  if (failed_) return nullptr;
  // x[0].* EXCEPT (a), (s).* REPLACE (...): the stars of expressions take modifiers too.
  const auto* star = as<FieldAccess>(item->expr);
  if (star && star->star) {
    item->modifiers = parse_star_modifiers();
    if (failed_) return nullptr;
    if (!item->modifiers.empty()) return item;
  }
  item->alias = parse_optional_alias();
  return failed_ ? nullptr : item;
}

List<StarModifier> Parser::parse_star_modifiers() {
  NodeList<StarModifier> modifiers(*this);
  for (;;) {
    StarModifierKind kind;
    bool with_alias = false;
    size_t pattern_words = 0;
    if (at(Keyword::Exclude)) {
      kind = StarModifierKind::Exclude;
    } else if (at(Keyword::Except) && at(TokenKind::LParen, 1) && !parenthesized_query_ahead(1)) {
      kind = StarModifierKind::Except;
    } else if (at(Keyword::Replace) && at(TokenKind::LParen, 1)) {
      kind = StarModifierKind::Replace;
      with_alias = true;
    } else if (at(Keyword::Rename)) {
      kind = StarModifierKind::Rename;
      with_alias = true;
    } else if ((pattern_words = star_pattern_ahead()) > 0) {
      kind = StarModifierKind::Pattern;
    } else if (at(Keyword::Apply)) {
      kind = StarModifierKind::Apply;
    } else {
      break;
    }
    auto* modifier = arena_.make<StarModifier>();
    modifier->modifier = kind;
    if (kind == StarModifierKind::Pattern) {
      modifier->pattern = upper_words(pos_, pos_ + pattern_words);
      for (size_t i = 1; i < pattern_words; ++i) advance();
    }
    advance();
    if (!parse_star_modifier_items(*modifier, with_alias)) return {};
    modifiers.push(modifier);
  }
  return modifiers.finish();
}

// * LIKE 'a%', * NOT ILIKE 'a%', * GLOB 'a*', * SIMILAR TO 'a.*', * ~~ 'a%': the number of
// tokens of the pattern's operator, 0 when none starts here.
size_t Parser::star_pattern_ahead() const {
  size_t not_word = at(Keyword::Not) ? 1 : 0;
  size_t words = 0;
  if (at(Keyword::Like, not_word) || at(Keyword::Ilike, not_word) || at(Keyword::Glob, not_word) ||
      at(Keyword::Regexp, not_word) || at(Keyword::Rlike, not_word)) {
    words = not_word + 1;
  } else if (at(Keyword::Similar, not_word) && at(Keyword::To, not_word + 1)) {
    words = not_word + 2;
  } else if (!not_word && at(TokenKind::Operator) &&
             (peek().text == "~~" || peek().text == "~~*" || peek().text == "!~~" || peek().text == "!~~*")) {
    words = 1;
  }
  return words > 0 && at(TokenKind::String, words) ? words : 0;
}

// The items of one modifier; its list is finished before the caller pushes the modifier,
// since lists share one stack.
bool Parser::parse_star_modifier_items(StarModifier& modifier, bool with_alias) {
  if (modifier.modifier == StarModifierKind::Pattern || modifier.modifier == StarModifierKind::Apply) {
    // LIKE 'a%'; APPLY (sum), APPLY sum, APPLY (x -> x + 1)
    modifier.parenthesized = modifier.modifier == StarModifierKind::Apply && accept(TokenKind::LParen);
    NodeList<AliasedExpr> items(*this);
    auto* item = arena_.make<AliasedExpr>();
    item->expr = lambda_ahead() ? parse_arrow_lambda() : parse_expr(kPrecPostfix - 1);
    if (failed_ || (modifier.parenthesized && !expect(TokenKind::RParen, "')'"))) return false;
    items.push(item);
    modifier.items = items.finish();
    return true;
  }
  modifier.parenthesized = accept(TokenKind::LParen);
  NodeList<AliasedExpr> items(*this);
  do {
    auto* item = arena_.make<AliasedExpr>();
    if (!with_alias && !is_name(peek(), NameRule::Column) && !keyword_is_name()) {
      fail("a column name");
      return false;
    }
    item->expr = with_alias ? parse_expr() : parse_name_expr();
    if (failed_) return false;
    if (with_alias) {
      if (!expect(Keyword::As)) return false;
      item->alias = parse_ident_node(NameRule::AnyWord);
    }
    items.push(item);
  } while (modifier.parenthesized && accept(TokenKind::Comma) && !at(TokenKind::RParen));
  if (modifier.parenthesized && !expect(TokenKind::RParen, "')'")) return false;
  modifier.items = items.finish();
  return !failed_;
}

const GroupBy* Parser::parse_group_by() {
  auto* group_by = arena_.make<GroupBy>();
  group_by->position = advance().position;
  advance();  // BY
  if (at(Keyword::All) && !at(TokenKind::LParen, 1)) {
    advance();
    group_by->all = true;
    return group_by;
  }
  NodeList<Expr> items(*this);
  do {
    if (items.size() > 0 && list_ends_here()) break;  // GROUP BY a, b,
    const Expr* item = parse_grouping_element();
    if (!item) return nullptr;
    items.push(item);
  } while (accept(TokenKind::Comma));
  group_by->items = items.finish();
  // WITH ROLLUP, WITH CUBE, WITH TOTALS
  while (at(Keyword::With)) {
    if (at(Keyword::Rollup, 1)) {
      group_by->with_rollup = true;
    } else if (at(Keyword::Cube, 1)) {
      group_by->with_cube = true;
    } else if (at_word("TOTALS", 1)) {
      group_by->with_totals = true;
    } else {
      break;
    }
    advance();
    advance();
  }
  return group_by;
}

// ROLLUP (...), CUBE (...), GROUPING SETS (...), () or an expression.
const Expr* Parser::parse_grouping_element() {
  Nest nest(*this);
  GroupingKind kind;
  Position position = peek().position;
  if (at(Keyword::Rollup) && at(TokenKind::LParen, 1)) {
    kind = GroupingKind::Rollup;
  } else if (at(Keyword::Cube) && at(TokenKind::LParen, 1)) {
    kind = GroupingKind::Cube;
  } else if (at(Keyword::Grouping) && at(Keyword::Sets, 1)) {
    kind = GroupingKind::GroupingSets;
    advance();
  } else if (at(TokenKind::LParen) && at(TokenKind::RParen, 1)) {
    auto* empty = make_node<Tuple>(advance().position);
    advance();
    return empty;
  } else {
    return parse_expr();
  }
  auto* grouping = make_node<Grouping>(position);
  grouping->grouping = kind;
  advance();
  if (!expect(TokenKind::LParen, "'('")) return nullptr;
  NodeList<Expr> items(*this);
  do {
    const Expr* item = parse_grouping_element();
    if (!item) return nullptr;
    items.push(item);
  } while (accept(TokenKind::Comma));
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  grouping->items = items.finish();
  return grouping;
}

List<NamedWindow> Parser::parse_named_windows() {
  advance();  // WINDOW
  NodeList<NamedWindow> windows(*this);
  do {
    auto* window = arena_.make<NamedWindow>();
    auto name = parse_ident(NameRule::Column);
    if (!name || !expect(Keyword::As)) return {};
    window->name = *name;
    if (at(TokenKind::LParen)) {
      window->definition = parse_window_spec();
    } else {
      window->reference = parse_ident_node(NameRule::Column);
    }
    if (failed_) return {};
    windows.push(window);
  } while (accept(TokenKind::Comma) && !list_ends_here());
  return windows.finish();
}

}  // namespace sql::detail
