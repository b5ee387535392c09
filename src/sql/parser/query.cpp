// Queries: WITH, set operations, VALUES, ORDER BY, LIMIT, OFFSET and FETCH.
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

// Maps the keyword of an accepted set operator to its enum; every keyword other than EXCEPT, MINUS
// and INTERSECT yields Union, so callers pass only a token that set_operator_at has already
// accepted.
SetOperator set_operator_of(Keyword keyword) {
  switch (keyword) {
    case Keyword::Except: return SetOperator::Except;
    case Keyword::Minus: return SetOperator::Minus;
    case Keyword::Intersect: return SetOperator::Intersect;
    default: return SetOperator::Union;
  }
}

// Only an unquoted word counts, so a quoted "insert" stays a name and does not start a
// data-changing statement.
bool starts_dml(const Token& token) {
  return token.kind == TokenKind::Word && token.quote == QuoteStyle::None &&
         (token.keyword == Keyword::Insert || token.keyword == Keyword::Update ||
          token.keyword == Keyword::Delete || token.keyword == Keyword::Merge);
}

}  // namespace

// A set operator `ahead` tokens on, with the side words before it: [INNER | [FULL | LEFT]
// [OUTER]] UNION, EXCEPT, INTERSECT or MINUS.
std::optional<Parser::SetOperatorAt> Parser::set_operator_at(size_t ahead) const {
  // The local `at` shadows the member function, which is why the checks below call this->at.
  size_t at = ahead;
  if (this->at(Keyword::Inner, at)) {
    ++at;
  } else if (this->at(Keyword::Full, at) || this->at(Keyword::Left, at)) {
    ++at;
    if (this->at(Keyword::Outer, at)) ++at;
  }
  // The token after any side words; a quoted word is an identifier, so it can never be the
  // operator.
  const Token& token = peek(at);
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return std::nullopt;
  switch (token.keyword) {
    // UNION, EXCEPT and MINUS share precedence 1, so a run of them groups from left to right in
    // continue_set_expr.
    case Keyword::Union: case Keyword::Except: case Keyword::Minus: return SetOperatorAt{1};
    case Keyword::Intersect: return SetOperatorAt{2};  // binds tighter than UNION and EXCEPT
    default: return std::nullopt;
  }
}

// The operator that set_operator_at found, its quantifier, and BY NAME [ON (...)] or
// [STRICT] CORRESPONDING [BY (...)].
bool Parser::parse_set_operator(SetOperator& op, SetQuantifier& quantifier, SetOperatorForm& form) {
  // The side words are consumed in the same shapes set_operator_at checked, so this must only run
  // after that check succeeds; otherwise the advance below would take an arbitrary token and
  // set_operator_of would read it as Union.
  if (accept(Keyword::Inner)) {
    form.side = SetSide::Inner;
  } else if (at(Keyword::Full) || at(Keyword::Left)) {
    form.side = advance().keyword == Keyword::Full ? SetSide::Full : SetSide::Left;
    form.outer = accept(Keyword::Outer);
  }
  op = set_operator_of(advance().keyword);
  quantifier = SetQuantifier::None;
  if (accept(Keyword::All)) {
    quantifier = SetQuantifier::All;
  } else if (accept(Keyword::Distinct)) {
    quantifier = SetQuantifier::Distinct;
  }
  // BY NAME folds into the quantifier: ALL BY NAME becomes AllByName, DISTINCT BY NAME becomes
  // DistinctByName, and a bare BY NAME becomes ByName.
  if (accept(Keyword::By, Keyword::Name)) {
    quantifier = quantifier == SetQuantifier::All        ? SetQuantifier::AllByName
                 : quantifier == SetQuantifier::Distinct ? SetQuantifier::DistinctByName
                                                         : SetQuantifier::ByName;
    // ON is consumed only when '(' follows it; advance drops the ON and leaves the '(' for
    // parse_ident_list, which parse_cte also calls at a '('.
    if (at(Keyword::On) && at(TokenKind::LParen, 1)) {
      advance();
      form.has_columns = true;
      form.columns = parse_ident_list();
    }
  } else if (at_word("CORRESPONDING") || (at_word("STRICT") && at_word("CORRESPONDING", 1))) {
    // The consumed word is STRICT exactly when its text has six letters, against thirteen for
    // CORRESPONDING; after STRICT, the CORRESPONDING that follows is skipped as well.
    form.corresponding = advance().text.size() == 6 ? SetCorresponding::Strict : SetCorresponding::Corresponding;
    if (form.corresponding == SetCorresponding::Strict) advance();
    if (at(Keyword::By) && at(TokenKind::LParen, 1)) {
      advance();
      form.has_columns = true;
      form.columns = parse_ident_list();
    }
  }
  // The result is false only when a nested list parse has set failed_.
  return !failed_;
}

const Query* Parser::parse_query() {
  // The Nest is opened before anything is read, and start is captured before WITH, so the query's
  // position covers the WITH clause when there is one.
  Nest nest(*this);
  const Token& start = peek();
  const With* with = nullptr;
  if (at(Keyword::With)) {
    with = parse_with();
    if (failed_) return nullptr;
    // When depth_ is 1, a WITH followed by an unquoted INSERT, UPDATE, DELETE or MERGE is not a
    // query: other_statement_ is set and nullptr comes back without failed_, so a caller must
    // check other_statement_ to tell this from an error.
    if (depth_ == 1 && starts_dml(peek())) {
      other_statement_ = true;
      return nullptr;
    }
  }
  // A minimum precedence of 0 lets every set operator extend the body.
  const SetExpr* body = parse_set_expr(0);
  if (failed_) return nullptr;
  // start is the token before any WITH, so the query's position covers the WITH clause too.
  return parse_query_after(start, with, body);
}

const Query* Parser::parse_query_after(const Token& start, const With* with, const SetExpr* body) {
  // The Query is allocated in the arena; its tail clauses are read first, and only then can a set
  // operator that follows them wrap it.
  auto* query = arena_.make<Query>();
  query->position = start.position;
  query->with = with;
  query->body = body;
  parse_query_tail(*query);
  if (failed_) return nullptr;
  return continue_after_tail(query);
}

// A set operation after ORDER BY, LIMIT or SETTINGS (SELECT ... LIMIT 1 UNION ALL
// SELECT ...) applies to the query so far, which then reads as if parenthesized; then
// pipe operators.
namespace {

// Whether the query so far has clauses after its body; a set operator after them applies
// to all of it.
bool has_tail(const Query& query) {
  return query.order_by || query.limit || query.limit_all || query.offset || query.fetch || query.into ||
         !query.settings.empty() || query.format || !query.clauses.empty();
}

}  // namespace

const Query* Parser::continue_after_tail(Query* query) {
  // A set operator is taken here only after a tail; without a tail, parse_set_expr has already
  // consumed every operator.
  bool tail = has_tail(*query);
  int height = frame_height();
  // Each round wraps the query so far. For example, SELECT 1 LIMIT 1 UNION SELECT 2 ORDER BY 1
  // gives an outer query whose body is (SELECT 1 LIMIT 1) UNION SELECT 2, with ORDER BY 1 on the
  // outer query; the loop runs again if that outer query also ends in a tail.
  while (tail && set_operator_at(0)) {
    // The inner query copies every clause of the query so far, but its WITH is cleared, so the
    // WITH belongs to the outer query alone.
    auto* inner = arena_.make<Query>(*query);
    inner->with = nullptr;
    auto* parenthesized = make_node<ParenthesizedQuery>(query->body->position);
    parenthesized->query = inner;
    // The query so far sits lower, as deep as when it is written in its parentheses:
    // that parse opens four levels for them.
    int saved = begin_measure();
    // The parenthesized node becomes the left operand, and precedence 0 lets every following set
    // operator join the chain.
    const SetExpr* body = continue_set_expr(parenthesized, 0);
    int below = end_measure(saved);
    // Three levels grow by nothing and the last one carries below, which adds up to the four
    // levels; a failing grow ends the parse at the check that follows.
    for (int level = 0; level < 3; ++level) {
      if (!failed_) grow(height, 0);
    }
    if (failed_ || !grow(height, below)) return nullptr;
    auto* outer = arena_.make<Query>();
    outer->position = query->position;
    outer->with = query->with;
    outer->body = body;
    // The new outer query reads its own tail, which may start the loop again.
    parse_query_tail(*outer);
    if (failed_) return nullptr;
    query = outer;
    tail = has_tail(*query);
  }
  // Pipe operators attach to the final outer query, after every set operation has been taken.
  if (at(TokenKind::PipeForward)) {
    NodeList<PipeOperator> pipes(*this);
    while (at(TokenKind::PipeForward)) {
      const PipeOperator* pipe = parse_pipe_operator();
      if (!pipe) return nullptr;
      pipes.push(pipe);
    }
    query->pipes = pipes.finish();
  }
  return failed_ ? nullptr : query;
}

const PipeOperator* Parser::parse_pipe_operator() {
  auto* pipe = arena_.make<PipeOperator>();
  // The node's position is that of the |> token itself.
  pipe->position = advance().position;  // |>
  if (!parse_pipe_body(*pipe)) return nullptr;
  return failed_ ? nullptr : pipe;
}

bool Parser::parse_pipe_body(PipeOperator& pipe) {
  // Reads comma-separated select items into pipe.items. A trailing comma is allowed before |>,
  // ')', the end or ';'. With with_alias_only, an item without an alias fails, which is how RENAME
  // requires old AS new.
  auto items = [&](bool with_alias_only) {
    NodeList<SelectItem> list(*this);
    do {
      const SelectItem* item = parse_select_item();
      if (!item) return false;
      if (with_alias_only && !item->alias) {
        fail("AS and a name");
        return false;
      }
      list.push(item);
    } while (accept(TokenKind::Comma) && !at(TokenKind::PipeForward) && !at(TokenKind::RParen) &&
             !at(TokenKind::End) && !at(TokenKind::Semicolon));
    pipe.items = list.finish();
    return true;
  };
  // SELECT, EXTEND and SET each take a plain item list; only RENAME requires aliases.
  if (accept(Keyword::Select)) {
    pipe.kind = PipeKind::Select;
    return items(false);
  }
  if (accept_word("EXTEND")) {
    pipe.kind = PipeKind::Extend;
    return items(false);
  }
  if (accept(Keyword::Set)) {
    pipe.kind = PipeKind::Set;
    return items(false);
  }
  if (accept(Keyword::Drop)) {
    pipe.kind = PipeKind::Drop;
    // DROP takes bare column names, not expressions, and they are collected in the shared idents_
    // storage.
    Collector<Ident> names(idents_, arena_);
    do {
      auto name = parse_ident(NameRule::Column);
      if (!name) return false;
      names.push(*name);
    } while (accept(TokenKind::Comma));
    pipe.names = names.finish();
    return true;
  }
  if (accept(Keyword::Rename)) {
    pipe.kind = PipeKind::Rename;
    return items(true);
  }
  if (accept(Keyword::As)) {
    pipe.kind = PipeKind::As;
    // AS names the whole input table with one word.
    pipe.alias = parse_ident_node(NameRule::AnyWord);
    return !failed_;
  }
  if (accept(Keyword::Where)) {
    pipe.kind = PipeKind::Where;
    pipe.expr = parse_expr();
    return !failed_;
  }
  if (accept_word("AGGREGATE")) {
    pipe.kind = PipeKind::Aggregate;
    // AGGREGATE reads items only when GROUP does not come directly after it, so |> AGGREGATE GROUP
    // BY x has no items; after the items, GROUP BY is optional.
    if (!at(Keyword::Group) && !items(false)) return false;
    if (at(Keyword::Group) && at(Keyword::By, 1)) pipe.group_by = parse_group_by();
    return !failed_;
  }
  // ORDER is left in place, because parse_order_by consumes it itself.
  if (at(Keyword::Order) && at(Keyword::By, 1)) {
    pipe.kind = PipeKind::OrderBy;
    pipe.order_by = parse_order_by();
    return !failed_;
  }
  if (accept(Keyword::Limit)) {
    pipe.kind = PipeKind::Limit;
    pipe.limit = parse_expr();
    if (accept(Keyword::Offset)) pipe.offset = parse_expr();
    return !failed_;
  }
  if (accept(Keyword::Distinct)) {
    pipe.kind = PipeKind::Distinct;
    return true;
  }
  if (accept(Keyword::Call)) {
    pipe.kind = PipeKind::Call;
    pipe.expr = parse_expr();
    if (!failed_ && accept(Keyword::As)) pipe.alias = parse_ident_node(NameRule::AnyWord);
    return !failed_;
  }
  if (at(Keyword::Pivot) || at(Keyword::Unpivot)) {
    // The PIVOT or UNPIVOT word is not consumed here; parse_pivot and parse_unpivot start at it.
    pipe.kind = at(Keyword::Pivot) ? PipeKind::Pivot : PipeKind::Unpivot;
    pipe.factor = pipe.kind == PipeKind::Pivot ? parse_pivot(nullptr) : parse_unpivot(nullptr);
    return !failed_;
  }
  if (at(Keyword::Tablesample)) {
    pipe.kind = PipeKind::TableSample;
    pipe.sample = parse_sample(false);
    return !failed_;
  }
  // A pipe set operation takes one or more parenthesized queries separated by commas, as in |>
  // UNION ALL (SELECT 1), (SELECT 2).
  if (set_operator_at(0)) {
    pipe.kind = PipeKind::SetOperation;
    if (!parse_set_operator(pipe.set_op, pipe.set_quantifier, pipe.set_form)) return false;
    NodeList<Query> queries(*this);
    do {
      if (!expect(TokenKind::LParen, "'('")) return false;
      const Query* query = parse_query();
      if (!query || !expect(TokenKind::RParen, "')'")) return false;
      queries.push(query);
    } while (accept(TokenKind::Comma));
    pipe.queries = queries.finish();
    return true;
  }
  // A join is tried last; a null result without failed_ falls through to the generic error below.
  if (const Join* join = parse_join()) {
    pipe.kind = PipeKind::Join;
    pipe.join = join;
    return true;
  }
  // The generic message is used only when no more specific error was already recorded.
  if (!failed_) fail("a pipe operator");
  return false;
}

// The items of WITH: CTEs, and named expressions (WITH 1 AS x), told apart by their
// start: a CTE is a name, then a column list or AS.
const With* Parser::parse_with() {
  auto* with = arena_.make<With>();
  // advance consumes WITH, and the With node takes its position.
  with->position = advance().position;
  with->recursive = accept(Keyword::Recursive);
  std::vector<const WithExpr*> expressions;
  NodeList<Cte> ctes(*this);
  do {
    // A CTE needs a name, or a keyword that keyword_is_name accepts as one, followed by what
    // cte_ahead looks for; every other item is a named expression.
    bool cte = (is_name(peek(), NameRule::Column) || keyword_is_name()) && cte_ahead();
    if (!cte) {
      auto* named = arena_.make<WithExpr>();
      named->position = peek().position;
      // index counts the CTEs written before this expression, so the order across the two separate
      // lists is kept: WITH a AS (SELECT 1), 2 AS x gives x index 1.
      named->index = ctes.size();
      named->expr = parse_expr();
      if (failed_ || !expect(Keyword::As)) return nullptr;
      auto name = parse_ident(NameRule::AnyWord);
      if (!name) return nullptr;
      named->name = *name;
      expressions.push_back(named);
      // continue goes to the loop condition, so a comma is still needed before the next item.
      continue;
    }
    const Cte* parsed = parse_cte();
    if (!parsed) return nullptr;
    ctes.push(parsed);
  } while (accept(TokenKind::Comma) && !at_query_start());  // WITH a AS (...), SELECT
  with->ctes = ctes.finish();
  if (!expressions.empty()) {
    NodeList<WithExpr> list(*this);
    for (const WithExpr* named : expressions) list.push(named);
    with->expressions = list.finish();
  }
  return with;
}

// A CTE: name [(columns)] AS [[NOT] MATERIALIZED] ( (or a query without its
// parentheses, a mistake to report as such). Anything else is a named expression:
// WITH x AS y, WITH toDate('2020-01-01') AS d.
bool Parser::cte_ahead() const {
  size_t as = 1;
  // Offsets are relative to pos_, while closing_paren returns an absolute index. For x (a, b) AS,
  // the ')' sits at pos_ + 5, so as becomes 6, the offset of AS.
  if (at(TokenKind::LParen, 1)) as = closing_paren(pos_ + 1) + 1 - pos_;
  if (!at(Keyword::As, as)) return false;
  // After AS, the item is a CTE if what follows is '(', MATERIALIZED, NOT MATERIALIZED or a bare
  // query start; the bare query start reaches parse_cte, where expect reports the missing '('.
  return at(TokenKind::LParen, as + 1) || at(Keyword::Materialized, as + 1) ||
         (at(Keyword::Not, as + 1) && at(Keyword::Materialized, as + 2)) || at_query_start(as + 1);
}

const Cte* Parser::parse_cte() {
  auto* cte = arena_.make<Cte>();
  // A keyword can serve as the CTE's name only where keyword_is_name allows it; otherwise the
  // column rule for names applies.
  auto name = parse_ident(keyword_is_name() ? NameRule::AnyWord : NameRule::Column);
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
  // A CTE body may be a data-changing statement when dml_ahead sees one; otherwise it is an
  // ordinary query.
  cte->query = dml_ahead() ? parse_dml_query() : parse_query();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  // SEARCH and CYCLE come after the closing ')' of the body.
  return parse_cte_search_cycle(*cte);
}

// SEARCH { DEPTH | BREADTH } FIRST BY a SET o, then CYCLE a SET c [TO x DEFAULT y] USING p
const Cte* Parser::parse_cte_search_cycle(Cte& cte) {
  // On failure the lambda returns an empty span; callers then check failed_.
  auto ident_list = [&] {
    Collector<Ident> idents(idents_, arena_);
    do {
      auto ident = parse_ident(NameRule::AnyWord);
      if (!ident) return std::span<const Ident>();
      idents.push(*ident);
    } while (accept(TokenKind::Comma));
    return idents.finish();
  };
  // SEARCH is taken only when DEPTH or BREADTH follows it, so SEARCH on its own is left for
  // whatever parses next.
  if (at_word("SEARCH") && (at_word("DEPTH", 1) || at_word("BREADTH", 1))) {
    advance();
    auto* search = arena_.make<CteSearch>();
    // BREADTH has seven letters and DEPTH has five, so the length of the word tells them apart.
    search->breadth = advance().text.size() == 7;
    if (!expect(Keyword::First) || !expect(Keyword::By)) return nullptr;
    search->by = ident_list();
    if (failed_ || !expect(Keyword::Set)) return nullptr;
    auto set = parse_ident(NameRule::AnyWord);
    if (!set) return nullptr;
    search->set = *set;
    cte.search = search;
  }
  // CYCLE is taken only when a name follows it.
  if (at_word("CYCLE") && is_name(peek(1), NameRule::AnyWord)) {
    advance();
    auto* cycle = arena_.make<CteCycle>();
    cycle->columns = ident_list();
    if (failed_ || !expect(Keyword::Set)) return nullptr;
    auto set = parse_ident(NameRule::AnyWord);
    if (!set) return nullptr;
    cycle->set = *set;
    if (accept(Keyword::To)) {
      cycle->to = parse_expr(kPrecOther);
      if (failed_ || !expect(Keyword::Default)) return nullptr;
      cycle->default_value = parse_expr(kPrecOther);
    }
    if (failed_ || !expect(Keyword::Using)) return nullptr;
    auto path = parse_ident(NameRule::AnyWord);
    if (!path) return nullptr;
    cycle->using_path = *path;
    cte.cycle = cycle;
  }
  return failed_ ? nullptr : &cte;
}

// The right operand of a set operator is parsed with a min_precedence above 0.
const SetExpr* Parser::parse_set_expr(int min_precedence) {
  Nest nest(*this);
  // The operand is told it is a right operand whenever min_precedence is above 0; a parenthesized
  // right operand may then take an alias even when no set operator follows.
  const SetExpr* left = parse_set_operand(min_precedence > 0);
  if (failed_) return nullptr;
  return continue_set_expr(left, min_precedence);
}

const SetExpr* Parser::continue_set_expr(const SetExpr* left, int min_precedence) {
  int height = frame_height();
  for (;;) {
    auto info = set_operator_at(0);
    // This is precedence climbing. In a UNION b INTERSECT c, the right operand is parsed at
    // minimum 1, and INTERSECT (2) is higher, so b INTERSECT c groups first. In a UNION b UNION c,
    // the second UNION (1) is not above 1, so b comes back alone and the tree is built left-deep
    // as (a UNION b) UNION c.
    if (!info || info->precedence <= min_precedence) return left;
    auto* operation = make_node<SetOperation>(left->position);
    if (!parse_set_operator(operation->op, operation->quantifier, operation->form)) return nullptr;
    int saved = begin_measure();
    operation->right = parse_set_expr(info->precedence);
    int below = end_measure(saved);
    // Along a chain (a UNION b UNION c) the tree gets no deeper for the renderer and the
    // walker, which loop down the left operands; generated SQL unions thousands.
    bool chained = left->kind == SetExprKind::SetOperation;
    if (failed_ || !(chained ? extend(height, below) : grow(height, below))) return nullptr;
    operation->left = left;
    left = operation;
  }
}

const SetExpr* Parser::parse_set_operand(bool right_operand) {
  Nest nest(*this);
  if (at(Keyword::Select)) return parse_select();
  if (at(Keyword::From)) return parse_from_first();
  // A VALUES list that is a whole set operand may take an alias.
  if (at(Keyword::Values)) return parse_values(true);
  if (pivot_statement_ahead()) return parse_pivot_statement();
  if (at(TokenKind::LParen)) {
    const Token& open = advance();
    const Query* query = parse_query();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    auto* parenthesized = make_node<ParenthesizedQuery>(open.position);
    parenthesized->query = query;
    // A branch of a set operation may carry an alias: (SELECT 1) AS a UNION (SELECT 2) b.
    const bool as = at(Keyword::As) && is_name(peek(1), NameRule::AnyWord);
    const bool bare = !as && is_name(peek(), NameRule::Alias) && !clause_ahead();
    // The alias is taken only for a right operand, or when a set operator comes right after it:
    // two tokens on after AS name, one after a bare name. Otherwise the name is left for what
    // parses after the query.
    if ((as || bare) && (right_operand || set_operator_at(as ? 2 : 1))) {
      parenthesized->alias = parse_optional_alias();
    }
    return failed_ ? nullptr : parenthesized;
  }
  return fail("SELECT, VALUES or '('");
}

// A VALUES list; as a whole query (not a FROM item, whose alias is the derived
// table's) it may take an alias: VALUES (1, 2) AS t (a, b).
const Values* Parser::parse_values(bool may_alias) {
  // advance consumes VALUES, and its position becomes the node's.
  auto* values = make_node<Values>(advance().position);
  NodeList<ValuesRow> rows(*this);
  do {
    // The first row is always parsed; after that, a trailing comma just before the end of the list
    // stops the loop.
    if (rows.size() > 0 && list_ends_here()) break;  // VALUES (1), (2),
    const ValuesRow* row = parse_values_row();
    if (!row) return nullptr;
    rows.push(row);
  } while (accept(TokenKind::Comma));
  values->rows = rows.finish();
  // The alias is either AS-led or a bare alias-capable name that does not begin a following
  // clause.
  if (may_alias && (at(Keyword::As) || (is_name(peek(), NameRule::Alias) && !clause_ahead()))) {
    values->alias = parse_optional_table_alias();
  }
  return failed_ ? nullptr : values;
}

// PIVOT source [ON ...] [USING ...] [GROUP BY ...], or
// UNPIVOT source ON ... INTO NAME name VALUE value, ...
const SetExpr* Parser::parse_pivot_statement() {
  // The position is taken before advance consumes PIVOT or UNPIVOT.
  auto* pivot = make_node<PivotStatement>(peek().position);
  pivot->unpivot = advance().keyword == Keyword::Unpivot;
  pivot->source = parse_table_factor();
  if (failed_) return nullptr;
  if (accept(Keyword::On)) pivot->on = parse_expr_list();
  if (pivot->unpivot) {
    // For UNPIVOT, INTO NAME name VALUE v1, v2 is required. If an earlier step set failed_,
    // nullptr comes back; otherwise fail reports the missing word.
    if (failed_ || !expect(Keyword::Into) || !accept_word("NAME")) return failed_ ? nullptr : fail("NAME");
    auto name = parse_ident(NameRule::AnyWord);
    if (!name || !accept_word("VALUE")) return failed_ ? nullptr : fail("VALUE");
    pivot->name_column = *name;
    Collector<Ident> values(idents_, arena_);
    do {
      auto value = parse_ident(NameRule::AnyWord);
      if (!value) return nullptr;
      values.push(*value);
    } while (accept(TokenKind::Comma));
    pivot->value_columns = values.finish();
    // UNPIVOT returns here, so it never reads USING or GROUP BY.
    return pivot;
  }
  if (!failed_ && accept(Keyword::Using)) pivot->using_values = parse_aliased_list();
  if (!failed_ && at(Keyword::Group) && at(Keyword::By, 1)) {
    advance();
    advance();
    pivot->group_by = parse_expr_list();
  }
  return failed_ ? nullptr : pivot;
}

// (1, 2), ROW(1, 2), or a lone expression: VALUES 1, 2 has two rows of one column.
const ValuesRow* Parser::parse_values_row() {
  auto* row = arena_.make<ValuesRow>();
  row->position = peek().position;
  // ROW is skipped only when '(' follows it, and nothing records it, so ROW(1, 2) gives the same
  // row as (1, 2).
  if (at(Keyword::Row) && at(TokenKind::LParen, 1)) advance();
  // A '(' that opens a subquery, as in VALUES (SELECT 1), is read as one expression, like any row
  // that does not start with '('.
  if (!at(TokenKind::LParen) || parenthesized_query_ahead()) {
    NodeList<Expr> items(*this);
    const Expr* item = parse_expr();
    if (!item) return nullptr;
    items.push(item);
    row->items = items.finish();
    return row;
  }
  advance();
  // An empty () gives a row with no items.
  if (!at(TokenKind::RParen)) row->items = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return row;
}

void Parser::parse_query_tail(Query& query) {
  // by_list reads WORD BY list at most once: when the list is already filled, or WORD BY is not
  // here, it returns false.
  auto by_list = [&](std::string_view word, List<Expr>& list) {
    if (!list.empty() || !at_word(word) || !at(Keyword::By, 1)) return false;
    advance();
    advance();
    list = parse_expr_list();
    return true;
  };
  // ORDER BY, CLUSTER BY, DISTRIBUTE BY and SORT BY, in any order (Hive takes them so).
  for (;;) {
    if (failed_) return;
    // ORDER SIBLINGS BY passes too, because parse_order_by reads SIBLINGS itself.
    if (!query.order_by && at(Keyword::Order) && (at(Keyword::By, 1) || at_word("SIBLINGS", 1))) {
      query.order_by = parse_order_by();
      continue;
    }
    if (by_list("CLUSTER", query.cluster_by) || by_list("DISTRIBUTE", query.distribute_by)) continue;
    // SORT BY shares parse_order_by, whose first advance consumes SORT.
    if (!query.sort_by && at_word("SORT") && at(Keyword::By, 1)) {
      query.sort_by = parse_order_by();
      continue;
    }
    // A repeated clause, or any other token, ends this loop and is left for the LIMIT loop and the
    // ending clauses.
    break;
  }
  // LIMIT, OFFSET and FETCH may come in any order, each at most once.
  for (;;) {
    if (!query.limit && !query.limit_all && accept(Keyword::Limit)) {
      if (accept(Keyword::All)) {
        query.limit_all = true;
        continue;
      }
      // LIMIT 10% and LIMIT 10 PERCENT (DuckDB): a share of the rows.
      const bool sign = at(TokenKind::Number) && at(TokenKind::Percent, 1) && !starts_operand(peek(2));
      const Expr* first = parse_expr(sign ? kPrecMultiply : kPrecLowest);
      if (failed_) return;
      if (sign || at(Keyword::Percent)) {
        // Consumes the % sign or the PERCENT word.
        advance();
        query.limit = first;
        query.limit_percent = sign ? SampleUnit::PercentSign : SampleUnit::Percent;
        continue;
      }
      const Expr* offset = nullptr;
      // In the comma form LIMIT a, b, a is the offset and b is the limit, as the assignments
      // further down show.
      bool comma = accept(TokenKind::Comma);
      const Expr* second = comma ? parse_expr() : nullptr;
      // OFFSET is read on trial. LIMIT 5 OFFSET 2 BY x gives a LIMIT BY with limit 5 and offset 2.
      // For LIMIT 5 OFFSET 2, restore rewinds to OFFSET, which the offset branch reads on the next
      // round.
      if (!comma && at(Keyword::Offset) && !query.limit_by) {
        // LIMIT n OFFSET m BY x: the offset belongs to LIMIT BY when BY follows it.
        Checkpoint point = checkpoint();
        advance();
        offset = parse_expr();
        if (failed_ || !at(Keyword::By)) {
          restore(point);
          offset = nullptr;
        }
      }
      if (failed_) return;
      if (!query.limit_by && at(Keyword::By)) {
        // With a comma, LIMIT 2, 5 BY x gives limit 5 and offset 2, hence the swapped arguments.
        query.limit_by = comma ? parse_limit_by(second, first) : parse_limit_by(first, offset);
        // After LIMIT BY, query.limit is still unset, so a plain LIMIT may follow, as in LIMIT 1
        // BY x LIMIT 10.
        continue;
      }
      if (comma) {
        query.limit_comma = true;
        query.offset = first;
        query.limit = second;
      } else {
        query.limit = first;
      }
      // WITH TIES is read only after a plain or comma LIMIT.
      if (at(Keyword::With) && at(Keyword::Ties, 1)) {
        advance();
        advance();
        query.limit_with_ties = true;
      }
    } else if (!query.offset && accept(Keyword::Offset)) {
      query.offset = parse_expr();
      if (accept(Keyword::Row)) {
        query.offset_rows = OffsetRows::Row;
      } else if (accept(Keyword::Rows)) {
        query.offset_rows = OffsetRows::Rows;
      }
    } else if (!query.fetch && at(Keyword::Fetch)) {
      // parse_fetch consumes FETCH itself.
      query.fetch = parse_fetch();
    } else {
      break;
    }
    if (failed_) return;
  }
  parse_query_clauses(query);
}

const LimitBy* Parser::parse_limit_by(const Expr* limit, const Expr* offset) {
  // Callers call this only when BY is the current token.
  advance();  // BY
  auto* limit_by = arena_.make<LimitBy>();
  limit_by->limit = limit;
  limit_by->offset = offset;
  limit_by->by = parse_expr_list();
  return failed_ ? nullptr : limit_by;
}

// Clauses that end a query: locking (FOR UPDATE ..., LOCK IN SHARE MODE), FOR XML and
// FOR JSON, OPTION (...), SETTINGS and FORMAT.
void Parser::parse_query_clauses(Query& query) {
  NodeList<QueryClause> clauses(*this);
  for (;;) {
    if (failed_) return;
    // Locking and FOR XML, FOR JSON, FOR BROWSE and OPTION clauses are kept as raw text. Any
    // number of them may come, in any order, mixed with SETTINGS, INTO and FORMAT.
    bool clause = (at(Keyword::For) && (at(Keyword::Update, 1) || at_word("SHARE", 1) || at_word("NO", 1) ||
                                        at_word("KEY", 1) || at_word("XML", 1) || at_word("JSON", 1) ||
                                        at_word("BROWSE", 1))) ||
                  (at_word("LOCK") && at(Keyword::In, 1)) || (at_word("OPTION") && at(TokenKind::LParen, 1));
    if (clause) {
      auto* item = arena_.make<QueryClause>();
      item->position = peek().position;
      item->text = verbatim_clause();
      clauses.push(item);
      continue;
    }
    // SETTINGS and FORMAT count only when a name follows them, and each is read at most once;
    // otherwise the word ends the query's clauses.
    if (query.settings.empty() && at_word("SETTINGS") && is_name(peek(1), NameRule::AnyWord)) {
      advance();
      query.settings = parse_expr_list();
      continue;
    }
    if (!query.into && at(Keyword::Into)) {
      query.into = parse_select_into();
      continue;
    }
    if (!query.format && at_word("FORMAT") && is_name(peek(1), NameRule::AnyWord)) {
      advance();
      query.format = parse_ident_node(NameRule::AnyWord);
      continue;
    }
    break;
  }
  query.clauses = clauses.finish();
}

// A clause kept as written: from here up to the end of the query (a ';', a ')' that
// closes an enclosing parenthesis, a set operator or the start of another such clause).
std::string_view Parser::verbatim_clause() {
  return kept_as_written(1, [&] {
    return at(TokenKind::PipeForward) || set_operator_at(0) || at(Keyword::For) ||
           (at_word("OPTION") && at(TokenKind::LParen, 1)) || (at_word("LOCK") && at(Keyword::In, 1));
  });
}

const OrderBy* Parser::parse_order_by() {
  auto* order_by = arena_.make<OrderBy>();
  order_by->position = advance().position;  // ORDER, or SORT of SORT BY
  order_by->siblings = accept_word("SIBLINGS");
  if (!expect(Keyword::By)) return nullptr;
  // ALL followed by '(' is an expression, so ORDER BY ALL(...) sorts by that expression instead of
  // by all columns.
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
    if (failed_) return nullptr;
    // USING counts as an operator form only when the next token is not a word, '(' or the end, as
    // in ORDER BY a USING <; the operator's text is stored as written.
    if (at(Keyword::Using) && (peek(1).kind != TokenKind::Word && peek(1).kind != TokenKind::LParen &&
                               peek(1).kind != TokenKind::End)) {
      advance();
      item->using_operator = advance().text;  // ORDER BY a USING <
    }
    if (!parse_sort_options(item->direction, item->nulls)) return nullptr;
    // WITH FILL takes optional FROM, TO and STEP, only in that order.
    if (at(Keyword::With) && at_word("FILL", 1)) {
      advance();
      advance();
      auto* fill = arena_.make<WithFill>();
      if (accept(Keyword::From)) fill->from = parse_expr();
      if (!failed_ && accept(Keyword::To)) fill->to = parse_expr();
      if (!failed_ && accept_word("STEP")) fill->step = parse_expr();
      if (failed_) return nullptr;
      item->fill = fill;
    }
    items.push(item);
  } while (accept(TokenKind::Comma) && !list_ends_here());  // ORDER BY a, b,
  order_by->items = items.finish();
  // INTERPOLATE alone sets the flag with no list; inside parentheses, each column may take AS
  // expr.
  if (at_word("INTERPOLATE")) {
    advance();
    order_by->interpolate = true;
    if (accept(TokenKind::LParen)) {
      NodeList<Interpolation> interpolations(*this);
      do {
        auto* interpolation = arena_.make<Interpolation>();
        auto column = parse_ident(NameRule::AnyWord);
        if (!column) return nullptr;
        interpolation->column = *column;
        if (accept(Keyword::As)) interpolation->value = parse_expr();
        if (failed_) return nullptr;
        interpolations.push(interpolation);
      } while (accept(TokenKind::Comma));
      if (!expect(TokenKind::RParen, "')'")) return nullptr;
      order_by->interpolations = interpolations.finish();
    }
  }
  return order_by;
}

// When a word is absent, direction and nulls keep the caller's values; NULLS must be followed by
// FIRST or LAST.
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
  // Without NEXT or FIRST, bare is set, so FETCH 5 ROWS is accepted.
  if (accept(Keyword::Next)) {
    fetch->next = true;
  } else if (!accept(Keyword::First)) {
    fetch->bare = true;
  }
  // The quantity is optional: FETCH FIRST ROW ONLY has none.
  if (!at(Keyword::Row) && !at(Keyword::Rows)) {
    fetch->quantity = parse_expr(kPrecOther);
    if (failed_) return nullptr;
    fetch->percent = accept(Keyword::Percent);
  }
  if (accept(Keyword::Row)) {
    fetch->rows = OffsetRows::Row;
  } else if (accept(Keyword::Rows)) {
    fetch->rows = OffsetRows::Rows;
  }
  if (accept(Keyword::Only)) {
    fetch->end = FetchEnd::Only;
  } else if (at(Keyword::With) && at(Keyword::Ties, 1)) {
    advance();
    advance();
    fetch->end = FetchEnd::WithTies;
  }
  // A quantity or ROW/ROWS is required: FETCH FIRST alone fails, while FETCH 5 passes.
  if (!fetch->quantity && fetch->rows == OffsetRows::None) return fail("a number of rows");
  return fetch;
}

}  // namespace sql::detail
