// Function calls, their special forms (EXTRACT, POSITION, SUBSTRING, TRIM, OVERLAY),
// arguments, lambdas and windows.
#include "sql/ascii_case.h"
#include "sql/parser/parser.h"

namespace sql::detail {

const Expr* Parser::parse_function(ObjectName name) {
  auto* function = make_node<Function>(name.position());
  function->name = name;
  advance();  // (
  if (!parse_function_args(*function)) return nullptr;
  if (at(TokenKind::LParen) && peek().joined) {
    // quantile(0.5)(x): the first list held the parameters.
    function->has_parameters = true;
    function->parameters = function->args;
    function->args = {};
    function->quantifier = ArgQuantifier::None;
    advance();
    if (!parse_function_args(*function)) return nullptr;
  }
  parse_function_tail(*function);
  return failed_ ? nullptr : function;
}

// Called after '(': the arguments up to and including ')'.
bool Parser::parse_function_args(Function& function) {
  if (accept(TokenKind::RParen)) return true;
  // JSON_OBJECT(ABSENT ON NULL), JSON_ARRAY(RETURNING jsonb): clauses and no argument
  // (each of two words at least).
  if (at(TokenKind::Word) && at(TokenKind::Word, 1) && call_clause_ahead() && !at(Keyword::Default)) {
    return parse_call_clauses(function) && expect(TokenKind::RParen, "')'");
  }
  if (query_ahead()) {
    function.subquery = parse_query();
    return expect(TokenKind::RParen, "')'");
  }
  if (accept(Keyword::Distinct)) {
    function.quantifier = ArgQuantifier::Distinct;
  } else if (at(Keyword::All) && !at(TokenKind::LParen, 1) && !at(TokenKind::RParen, 1)) {
    advance();
    function.quantifier = ArgQuantifier::All;
  }
  NodeList<FunctionArg> args(*this);
  const FunctionArg* first = parse_function_arg();
  if (!first) return false;
  args.push(first);
  return parse_remaining_args(function, args);
}

// After the first argument: further arguments, then IGNORE NULLS, ORDER BY, LIMIT, ')'.
bool Parser::parse_remaining_args(Function& function, NodeList<FunctionArg>& args) {
  while (accept(TokenKind::Comma)) {
    if (at(TokenKind::RParen)) break;
    const FunctionArg* arg = parse_function_arg();
    if (!arg) return false;
    args.push(arg);
  }
  function.args = args.finish();
  if (at(TokenKind::Word) && call_clause_ahead() && !parse_call_clauses(function)) return false;
  if (at(Keyword::Ignore) || at(Keyword::Respect)) {
    function.nulls_inside = advance().keyword == Keyword::Ignore ? NullTreatment::Ignore : NullTreatment::Respect;
    if (!expect(Keyword::Nulls)) return false;
  }
  if (at(Keyword::Order) && at(Keyword::By, 1)) function.order_by = parse_order_by();
  if (accept(Keyword::Limit)) function.limit = parse_expr();
  // GROUP_CONCAT(x ORDER BY y SEPARATOR ','): the clause may follow ORDER BY.
  if (!failed_ && function.clauses.empty() && at(TokenKind::Word) && call_clause_ahead() &&
      !parse_call_clauses(function)) {
    return false;
  }
  return !failed_ && expect(TokenKind::RParen, "')'");
}

// The clauses of SQL/JSON calls, LISTAGG, GROUP_CONCAT and others after the arguments
// (see CallClause).
bool Parser::call_clause_ahead() const {
  const Token& token = peek();
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
  switch (token.keyword) {
    case Keyword::Null: case Keyword::Default: case Keyword::True: case Keyword::False: case Keyword::Unknown:
      return at(Keyword::On, 1) || token.keyword == Keyword::Default;
    case Keyword::Returning: return true;
    case Keyword::On: return at_word("OVERFLOW", 1) || at_word("ERROR", 1) || at_word("EMPTY", 1);
    case Keyword::With: case Keyword::Without:
      return at_word("UNIQUE", 1) || at_word("WRAPPER", 1) || at_word("ARRAY", 1) || at(Keyword::Array, 1) ||
             at_word("CONDITIONAL", 1) || at_word("UNCONDITIONAL", 1) || at_word("COUNT", 1);
    case Keyword::Having: return at_word("MIN", 1) || at_word("MAX", 1);  // ANY_VALUE(x HAVING MAX y)
    case Keyword::Using: return is_name(peek(1), NameRule::AnyWord);      // CONVERT(x USING utf8mb4)
    case Keyword::None:
      // Most arguments are names: their first letter rules most of them out.
      switch (ascii_upper(token.text[0])) {
        case 'A': case 'E': case 'K': case 'O': case 'F': case 'S': case 'P': case 'C': break;
        default: return false;
      }
      return at_word("ABSENT") || at_word("ERROR") || at_word("EMPTY") || at_word("KEEP") || at_word("OMIT") ||
             (at_word("FORMAT") && at_word("JSON", 1)) || (at_word("SEPARATOR") && at(TokenKind::String, 1)) ||
             (at_word("PASSING") && starts_operand(peek(1))) ||
             (at_word("COLUMNS") && (at(TokenKind::LParen, 1) || is_name(peek(1), NameRule::AnyWord)));
    default:
      return false;
  }
}

namespace {

// Words after which a clause takes a value: DEFAULT 0, SEPARATOR ',', HAVING MIN y.
bool takes_value(const Token& word, const Token& previous) {
  if (word.keyword == Keyword::Default || word.keyword == Keyword::Using) return true;
  const std::string_view text = word.text;
  if (equals_ignoring_case(text, "SEPARATOR") || equals_ignoring_case(text, "PASSING") ||
      equals_ignoring_case(text, "PATH")) {
    return true;
  }
  return previous.keyword == Keyword::Having && (equals_ignoring_case(text, "MIN") || equals_ignoring_case(text, "MAX"));
}

}  // namespace

// Clauses of a call or of a column definition: each a run of words, then a value, a type
// or a list of columns where its words take one. A column definition's options may be a
// value alone (words_optional).
bool Parser::parse_clauses(NodeList<CallClause>& clauses, bool words_optional) {
  auto stops = [&] {
    return at(Keyword::Order) || at(Keyword::Ignore) || at(Keyword::Respect) || at(Keyword::Limit);
  };
  while (call_clause_ahead() || (clauses.size() > 0 && at(TokenKind::Word) && peek().quote == QuoteStyle::None && !stops()) ||
         (words_optional && !at(TokenKind::Comma) && !at(TokenKind::RParen) && !at(TokenKind::End))) {
    auto* clause = arena_.make<CallClause>();
    clause->position = peek().position;
    size_t first = pos_;
    bool returning = at(Keyword::Returning);
    bool columns = at_word("COLUMNS");
    bool value = false;
    while (at(TokenKind::Word) && peek().quote == QuoteStyle::None) {
      if (pos_ > first && (at(Keyword::Default) || at(Keyword::Returning) || at_word("COLUMNS") || stops())) break;
      const Token& word = advance();
      if (returning || columns) break;
      if (takes_value(word, tokens_[pos_ > 1 ? pos_ - 2 : 0])) {
        value = true;
        break;
      }
      // ON OVERFLOW TRUNCATE '...': a string after TRUNCATE is its filler.
      if (equals_ignoring_case(word.text, "TRUNCATE") && at(TokenKind::String)) {
        value = true;
        break;
      }
    }
    if (pos_ == first) {
      // A value without words: OPENJSON's path, id INT '$.id'.
      if (!words_optional || !starts_operand(peek())) {
        fail("')' or ','");
        return false;
      }
      value = true;
    }
    clause->words = upper_words(first, pos_);
    if (returning) clause->type = parse_data_type();
    if (value) clause->value = parse_expr(kPrecOther);
    if (columns) {
      clause->has_columns = true;
      clause->columns_parenthesized = accept(TokenKind::LParen);
      clause->columns = parse_column_defs();
      if (clause->columns_parenthesized && !expect(TokenKind::RParen, "')'")) return false;
    }
    if (failed_) return false;
    clauses.push(clause);
  }
  return true;
}

bool Parser::parse_call_clauses(Function& function) {
  NodeList<CallClause> clauses(*this);
  if (!parse_clauses(clauses, false)) return false;
  function.clauses = clauses.finish();
  return true;
}

// name type [options], ...: up to (not including) the closing ')'.
List<ColumnDef> Parser::parse_column_defs() {
  return comma_list<ColumnDef>([&] { return parse_column_def(); }, [&] { return at(TokenKind::RParen); });
}

const ColumnDef* Parser::parse_column_def() {
  Nest nest(*this);
  auto* column = arena_.make<ColumnDef>();
  column->position = peek().position;
  if (!at_word("NESTED")) {
    column->name = parse_ident_node(NameRule::AnyWord);
    if (failed_) return nullptr;
    // A type, unless the options start at once (id FOR ORDINALITY, v EXISTS PATH '$.x').
    if (is_name(peek(), NameRule::AnyWord) && !at(Keyword::For) && !at(Keyword::Exists) && !at_word("PATH")) {
      column->type = parse_data_type();
      if (failed_) return nullptr;
    }
  }
  NodeList<CallClause> options(*this);
  if (!parse_clauses(options, true)) return nullptr;
  column->options = options.finish();
  return column;
}

const FunctionArg* Parser::parse_function_arg() {
  auto* arg = arena_.make<FunctionArg>();
  if (at_word("KEY") && !at(TokenKind::Comma, 1) && !at(TokenKind::RParen, 1) && !at(TokenKind::Dot, 1) &&
      !at(TokenKind::FatArrow, 1)) {
    // KEY 'k' VALUE v
    Checkpoint point = checkpoint();
    advance();
    arg->key = parse_expr(kPrecOther);
    if (!failed_ && accept_word("VALUE")) {
      arg->op = ArgOperator::KeyValue;
      arg->value = parse_expr();
      return failed_ ? nullptr : arg;
    }
    restore(point);
    arg->key = nullptr;
  }
  if (is_name(peek(), NameRule::AnyWord) && (at(TokenKind::FatArrow, 1) || at(TokenKind::Assign, 1))) {
    arg->name = arena_.make<Ident>(ident_of(advance()));
    arg->op = advance().kind == TokenKind::FatArrow ? ArgOperator::FatArrow : ArgOperator::Assign;
  }
  // A wildcard is a node below the call: one level of its own. COLUMNS(* EXCLUDE (a))
  if (at(TokenKind::Star) && !unpack_ahead()) {
    Nest nest(*this);
    auto* wildcard = make_node<Wildcard>(advance().position);
    wildcard->modifiers = parse_star_modifiers();
    arg->value = wildcard;
    return failed_ ? nullptr : arg;
  }
  if (qualified_wildcard_ahead()) {
    arg->value = parse_qualified_wildcard();
    return arg;
  }
  arg->value = lambda_ahead() ? parse_arrow_lambda() : parse_expr();
  if (failed_) return nullptr;
  // A lone word before a value labels it: MODEL m, TABLE t, VARIADIC a, BULK 'f'. The value
  // may be a CASE, as a labeled c ? 1 : 2 renders.
  const auto* label = as<Identifier>(arg->value);
  if (arg->op == ArgOperator::None && label && label->ident.quote == QuoteStyle::None &&
      (starts_operand(peek()) || at(Keyword::Case)) &&
      !call_clause_ahead() && !at(Keyword::Ignore) && !at(Keyword::Respect) && !at_word("VALUE")) {
    arg->name = &label->ident;
    arg->op = ArgOperator::Labeled;
    arg->value = parse_expr();
    if (failed_) return nullptr;
  }
  if (arg->op == ArgOperator::None && (at_word("VALUE") || at(TokenKind::Colon))) {
    // JSON_OBJECT('k' VALUE v), JSON_OBJECT('k': v)
    arg->op = at(TokenKind::Colon) ? ArgOperator::Colon : ArgOperator::Value;
    advance();
    arg->key = arg->value;
    arg->value = parse_expr();
    return failed_ ? nullptr : arg;
  }
  if (accept(Keyword::As)) arg->alias = parse_ident_node(NameRule::AnyWord);
  return failed_ ? nullptr : arg;
}

// x -> body, (x, y) -> body, and with types, x INT -> body and (i INT, j VARIANT) ->
// body. A literal after the arrow reads as JSON access instead.
bool Parser::lambda_ahead() const {
  size_t ahead = 0;
  // A parameter: a name and perhaps its type (words, and one argument list).
  auto parameter = [&] {
    if (!is_name(peek(ahead), NameRule::Column)) return false;
    ++ahead;
    while (at(TokenKind::Word, ahead) && peek(ahead).quote == QuoteStyle::None && !at(Keyword::As, ahead)) ++ahead;
    if (ahead > 1 && at(TokenKind::LParen, ahead) && at(TokenKind::Word, ahead - 1)) {
      ahead = closing_paren(pos_ + ahead) + 1 - pos_;
    }
    return true;
  };
  if (at(TokenKind::LParen)) {
    ahead = 1;
    for (;;) {
      if (!parameter()) return false;
      if (at(TokenKind::RParen, ahead)) break;
      if (!at(TokenKind::Comma, ahead)) return false;
      ++ahead;
    }
    ++ahead;
  } else if (!parameter()) {
    return false;
  }
  if (!at(TokenKind::Arrow, ahead)) return false;
  TokenKind after = peek(ahead + 1).kind;
  return after != TokenKind::String && after != TokenKind::Number;
}

const Expr* Parser::parse_arrow_lambda() {
  Nest nest(*this);
  auto* lambda = make_node<Lambda>(peek().position);
  Collector<Ident> params(idents_, arena_);
  NodeList<DataType> types(*this);
  auto parameter = [&] {
    params.push(ident_of(advance()));
    types.push(at(TokenKind::Arrow) || at(TokenKind::Comma) || at(TokenKind::RParen) ? nullptr : parse_data_type());
  };
  if (accept(TokenKind::LParen)) {
    lambda->syntax = LambdaSyntax::ParenArrow;
    do {
      parameter();
    } while (!failed_ && accept(TokenKind::Comma));
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
  } else {
    lambda->syntax = LambdaSyntax::Arrow;
    parameter();
  }
  if (failed_) return nullptr;
  lambda->params = params.finish();
  List<DataType> param_types = types.finish();
  for (const DataType* type : param_types) {
    if (type) lambda->param_types = param_types;  // typed: one per parameter
  }
  if (!expect(TokenKind::Arrow, "'->'")) return nullptr;
  lambda->body = parse_expr();
  return failed_ ? nullptr : lambda;
}

void Parser::parse_function_tail(Function& function) {
  // NTH_VALUE(x, 2) FROM LAST: only before what may follow a call, as FROM first may
  // equally start a FROM clause over a table named first.
  if (at(Keyword::From) && (at(Keyword::First, 1) || at(Keyword::Last, 1)) &&
      (at(Keyword::Ignore, 2) || at(Keyword::Respect, 2) || at(Keyword::Over, 2))) {
    advance();
    function.from = advance().keyword == Keyword::First ? NthFrom::First : NthFrom::Last;
  }
  if ((at(Keyword::Ignore) || at(Keyword::Respect)) && at(Keyword::Nulls, 1)) {
    function.nulls = advance().keyword == Keyword::Ignore ? NullTreatment::Ignore : NullTreatment::Respect;
    advance();
  }
  if (at(Keyword::Within) && at(Keyword::Group, 1)) {
    advance();
    advance();
    if (!expect(TokenKind::LParen, "'('")) return;
    if (!at(Keyword::Order) || !at(Keyword::By, 1)) {
      fail("ORDER BY");
      return;
    }
    function.within_group = parse_order_by();
    if (!expect(TokenKind::RParen, "')'")) return;
  }
  // Oracle's KEEP (DENSE_RANK FIRST ORDER BY y)
  if (at_word("KEEP") && at(TokenKind::LParen, 1) && at_word("DENSE_RANK", 2)) {
    advance();
    advance();
    advance();
    if (accept(Keyword::Last)) {
      function.keep_last = true;
    } else if (!expect(Keyword::First)) {
      return;
    }
    if (!at(Keyword::Order)) {
      fail("ORDER BY");
      return;
    }
    function.keep = parse_order_by();
    if (failed_ || !expect(TokenKind::RParen, "')'")) return;
  }
  if (at(Keyword::Filter) && at(TokenKind::LParen, 1)) {
    advance();
    advance();
    accept(Keyword::Where);  // FILTER (x > 1) without WHERE too
    function.filter = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return;
  }
  if (accept(Keyword::Over)) {
    if (at(TokenKind::LParen)) {
      function.over = parse_window_spec();
    } else {
      function.over_name = parse_ident_node(NameRule::Column);
    }
  }
}

const WindowSpec* Parser::parse_window_spec() {
  auto* window = arena_.make<WindowSpec>();
  window->position = advance().position;  // (
  if (is_name(peek(), NameRule::Column) && !at(Keyword::Partition) && !at(Keyword::Order) &&
      !at(Keyword::Rows) && !at(Keyword::Range) && !at(Keyword::Groups)) {
    window->base = arena_.make<Ident>(ident_of(advance()));
  }
  if (at(Keyword::Partition) && at(Keyword::By, 1)) {
    advance();
    advance();
    window->partition_by = parse_expr_list();
  }
  if (at(Keyword::Order) && at(Keyword::By, 1)) window->order_by = parse_order_by();
  if (at(Keyword::Rows) || at(Keyword::Range) || at(Keyword::Groups)) window->frame = parse_window_frame();
  if (failed_ || !expect(TokenKind::RParen, "')'")) return nullptr;
  return window;
}

const WindowFrame* Parser::parse_window_frame() {
  auto* frame = arena_.make<WindowFrame>();
  switch (advance().keyword) {
    case Keyword::Range: frame->units = FrameUnits::Range; break;
    case Keyword::Groups: frame->units = FrameUnits::Groups; break;
    default: frame->units = FrameUnits::Rows; break;
  }
  if (accept(Keyword::Between)) {
    frame->between = true;
    if (!parse_frame_bound(frame->start) || !expect(Keyword::And) || !parse_frame_bound(frame->end)) {
      return nullptr;
    }
  } else if (!parse_frame_bound(frame->start)) {
    return nullptr;
  }
  if (at(Keyword::Exclude)) {
    advance();
    if (accept(Keyword::Current)) {
      if (!expect(Keyword::Row)) return nullptr;
      frame->exclude = FrameExclude::CurrentRow;
    } else if (accept(Keyword::Group)) {
      frame->exclude = FrameExclude::Group;
    } else if (accept(Keyword::Ties)) {
      frame->exclude = FrameExclude::Ties;
    } else if (accept_word("NO") && accept_word("OTHERS")) {
      frame->exclude = FrameExclude::NoOthers;
    } else {
      return fail("CURRENT ROW, GROUP, TIES or NO OTHERS");
    }
  }
  return frame;
}

bool Parser::parse_frame_bound(FrameBound& bound) {
  if (accept(Keyword::Unbounded)) {
    if (accept(Keyword::Preceding)) {
      bound.kind = FrameBoundKind::UnboundedPreceding;
    } else if (accept(Keyword::Following)) {
      bound.kind = FrameBoundKind::UnboundedFollowing;
    } else {
      fail("PRECEDING or FOLLOWING");
      return false;
    }
    return true;
  }
  if (accept(Keyword::Current)) {
    bound.kind = FrameBoundKind::CurrentRow;
    return expect(Keyword::Row);
  }
  bound.offset = parse_expr(kPrecAnd);
  if (failed_) return false;
  if (accept(Keyword::Preceding)) {
    bound.kind = FrameBoundKind::Preceding;
  } else if (accept(Keyword::Following)) {
    bound.kind = FrameBoundKind::Following;
  } else {
    fail("PRECEDING or FOLLOWING");
    return false;
  }
  return true;
}

// Calls with keyword syntax inside their parentheses. The comma form of the same names
// (substring(x, 1, 2), trim(x)) falls through to an ordinary call; nullptr then.
const Expr* Parser::parse_special_form(const Token& name) {
  if (name.quote != QuoteStyle::None) return nullptr;
  switch (name.keyword) {
    case Keyword::Extract:
      if ((is_name(peek(2), NameRule::AnyWord) || at(TokenKind::String, 2)) && at(Keyword::From, 3)) {
        return parse_extract();
      }
      // EXTRACT(WEEK(MONDAY) FROM d)
      if (is_name(peek(2), NameRule::AnyWord) && at(TokenKind::LParen, 3) && is_name(peek(4), NameRule::AnyWord) &&
          at(TokenKind::RParen, 5) && at(Keyword::From, 6)) {
        return parse_extract();
      }
      return nullptr;
    case Keyword::Position:
      return parse_position();
    case Keyword::Substring:
      return parse_substring();
    case Keyword::Trim:
      return parse_trim();
    case Keyword::Overlay:
      return parse_overlay();
    default:
      return nullptr;
  }
}

const Expr* Parser::parse_extract() {
  auto* extract = make_node<Extract>(advance().position);
  advance();  // (
  if (at(TokenKind::String)) {
    const Token& field = advance();  // EXTRACT('year' FROM d)
    extract->field = Ident{token_body(field), QuoteStyle::Single, field.position};
  } else {
    extract->field = ident_of(advance());
    if (accept(TokenKind::LParen)) {
      extract->field_argument = arena_.make<Ident>(ident_of(advance()));
      advance();  // )
    }
  }
  advance();  // FROM
  extract->source = parse_expr();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return extract;
}

// The comma form of a special name: the first argument is already parsed (up to a
// keyword that did not follow), so the call continues from it instead of starting over.
const Expr* Parser::finish_call(const Token& name, const Expr* first, int first_levels) {
  auto* function = make_node<Function>(name.position);
  Collector<Ident> parts(idents_, arena_);
  parts.push(ident_of(name));
  function->name = ObjectName{parts.finish()};
  NodeList<FunctionArg> args(*this);
  {
    Nest nest(*this);
    auto* arg = arena_.make<FunctionArg>();
    arg->value = continue_expr(first, kPrecLowest, first_levels);
    if (failed_) return nullptr;
    if (accept(Keyword::As)) arg->alias = parse_ident_node(NameRule::AnyWord);
    args.push(arg);
  }
  if (!parse_remaining_args(*function, args)) return nullptr;
  parse_function_tail(*function);
  return failed_ ? nullptr : function;
}

std::optional<Parser::SpecialFormStart> Parser::open_special_form(int first_precedence) {
  const Token& name = advance();
  advance();  // (
  const int saved = begin_measure();
  const Expr* first = parse_expr(first_precedence);
  const int levels = end_measure(saved);
  if (failed_) return std::nullopt;
  return SpecialFormStart{&name, first, levels};
}

// POSITION(a IN b); position(a, b) is an ordinary call.
const Expr* Parser::parse_position() {
  const auto start = open_special_form(kPrecLike);
  if (!start) return nullptr;
  if (!accept(Keyword::In)) return finish_call(*start->name, start->first, start->first_levels);
  auto* position = make_node<PositionOf>(start->name->position);
  position->needle = start->first;
  position->haystack = parse_expr();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return position;
}

// SUBSTRING(x FROM a [FOR b]), SUBSTRING(x FOR b [FROM a]), SUBSTRING(x SIMILAR p
// ESCAPE e); substring(x, 1, 2) is an ordinary call.
const Expr* Parser::parse_substring() {
  if (at(TokenKind::RParen, 2) || at_query_start(2)) return nullptr;
  const auto start = open_special_form();
  if (!start) return nullptr;
  if (!at(Keyword::From) && !at(Keyword::For) && !at(Keyword::Similar)) {
    return finish_call(*start->name, start->first, start->first_levels);
  }
  auto* substring = make_node<Substring>(start->name->position);
  substring->expr = start->first;
  if (accept(Keyword::Similar)) {
    substring->similar = parse_expr();
    if (!expect(Keyword::Escape)) return nullptr;
    substring->escape = parse_expr();
  } else {
    substring->length_first = at(Keyword::For);
    for (int part = 0; part < 2; ++part) {
      if (!substring->from && accept(Keyword::From)) {
        substring->from = parse_expr();
      } else if (!substring->length && accept(Keyword::For)) {
        substring->length = parse_expr();
      }
    }
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return substring;
}

// CONVERT(x, SIGNED INTEGER), CONVERT(x, CHAR CHARACTER SET utf8): a cast, when what
// follows the first comma is a type no expression reads as (several words, or SIGNED
// and UNSIGNED alone). CONVERT(x, DATE) and T-SQL's CONVERT(type, x, style) stay calls.
bool Parser::convert_type_ahead() const {
  const size_t close = closing_paren(pos_ + 1);
  size_t at = pos_ + 2;
  int depth = 0;
  for (; at < close; ++at) {
    const TokenKind kind = tokens_[at].kind;
    if (kind == TokenKind::LParen) ++depth;
    if (kind == TokenKind::RParen) --depth;
    if (kind == TokenKind::Comma && depth == 0) break;
  }
  if (at >= close) return false;
  size_t words = 0;
  bool signedness = false;
  for (size_t i = at + 1; i < close; ++i) {
    const Token& token = tokens_[i];
    if (token.kind == TokenKind::LParen) {
      i = closing_paren(i);  // CHAR(10) CHARACTER SET x
      continue;
    }
    if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
    signedness |= words == 0 && (equals_ignoring_case(token.text, "SIGNED") || equals_ignoring_case(token.text, "UNSIGNED"));
    ++words;
  }
  return words >= 2 || (words == 1 && signedness);
}

const Expr* Parser::parse_convert() {
  auto* cast = make_node<Cast>(advance().position);
  cast->cast = CastKind::Convert;
  advance();  // (
  cast->expr = parse_expr();
  if (!expect(TokenKind::Comma, "','")) return nullptr;
  cast->type = parse_data_type();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return cast;
}

// NEXT VALUE FOR seq [OVER (ORDER BY ...)]
const Expr* Parser::parse_next_value() {
  auto* next = make_node<NextValue>(advance().position);
  advance();  // VALUE
  advance();  // FOR
  next->sequence = parse_object_name(NameRule::AnyWord);
  if (!failed_ && accept(Keyword::Over)) {
    if (!at(TokenKind::LParen)) return fail("'('");
    next->over = parse_window_spec();
  }
  return failed_ ? nullptr : next;
}

const Expr* Parser::parse_trim() {
  TrimSide side = TrimSide::None;
  const Token& first = peek(2);
  if (first.kind == TokenKind::Word && first.quote == QuoteStyle::None) {
    if (first.keyword == Keyword::Both) side = TrimSide::Both;
    if (first.keyword == Keyword::Leading) side = TrimSide::Leading;
    if (first.keyword == Keyword::Trailing) side = TrimSide::Trailing;
  }
  if (side == TrimSide::None && at(Keyword::From, 2)) {
    auto* trim = make_node<Trim>(advance().position);  // TRIM(FROM x)
    advance();
    advance();
    trim->expr = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return trim;
  }
  if (side == TrimSide::None && (at(TokenKind::RParen, 2) || at_query_start(2))) return nullptr;
  const Token& name = advance();
  advance();  // (
  auto* trim = make_node<Trim>(name.position);
  trim->side = side;
  if (side != TrimSide::None) {
    advance();
    if (!at(Keyword::From)) trim->characters = parse_expr();
    if (!expect(Keyword::From)) return nullptr;
    trim->expr = parse_expr();
  } else {
    int saved = begin_measure();
    const Expr* first_arg = parse_expr();
    int levels = end_measure(saved);
    if (failed_) return nullptr;
    if (!accept(Keyword::From)) return finish_call(name, first_arg, levels);
    trim->characters = first_arg;
    trim->expr = parse_expr();
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return trim;
}

const Expr* Parser::parse_overlay() {
  if (at(TokenKind::RParen, 2) || at_query_start(2)) return nullptr;
  const auto start = open_special_form();
  if (!start) return nullptr;
  if (!accept(Keyword::Placing)) return finish_call(*start->name, start->first, start->first_levels);
  auto* overlay = make_node<Overlay>(start->name->position);
  overlay->expr = start->first;
  overlay->placing = parse_expr();
  if (!expect(Keyword::From)) return nullptr;
  overlay->from = parse_expr();
  if (accept(Keyword::For)) overlay->length = parse_expr();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return overlay;
}

}  // namespace sql::detail
