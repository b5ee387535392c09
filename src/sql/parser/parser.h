// The recursive-descent parser. Internal to the sql layer: use sql::parse.
//
// Errors are recorded once (the first one wins) and every parse function then returns
// nullptr; once failed, the cursor only shows the end token, so every loop stops.
#pragma once

#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/arena.h"
#include "sql/ascii_case.h"
#include "sql/ast.h"
#include "sql/error.h"
#include "sql/parse.h"
#include "sql/stack.h"
#include "sql/token.h"

namespace sql::detail {

// An unquoted word that spells `upper` in any case: the test for words that are not
// keywords (DIV, MATCH, AGAINST, ...).
inline bool spells(const Token& token, std::string_view upper) {
  return token.kind == TokenKind::Word && token.quote == QuoteStyle::None &&
         equals_ignoring_case(token.text, upper);
}

// How deep one parse may nest: a number of levels, and the stack address below which
// the parser's own frames must not reach (0: not checked).
struct DepthLimit {
  int levels = kMaxDepth;
  uintptr_t stack_floor = 0;
};

// Binding strength of operators; a higher value binds tighter.
enum Precedence : int {
  kPrecLowest = 0,
  kPrecAssign = 1,  // @v := expr
  kPrecTernary = 2,  // c ? a : b
  kPrecOr = 3,
  kPrecXor = 4,
  kPrecAnd = 5,
  kPrecNot = 6,
  kPrecIs = 7,
  kPrecCompare = 8,
  kPrecLike = 9,
  kPrecOther = 10,
  kPrecAdd = 11,
  kPrecMultiply = 12,
  kPrecPower = 13,
  kPrecAtTimeZone = 14,
  kPrecCollate = 15,
  kPrecUnary = 16,
  kPrecPostfix = 17,
};

// Which words may serve as a name at a place.
enum class NameRule { AnyWord, Column, Alias };

bool starts_operand(const Token& token);
bool starts_expression(const Token& token);
bool ends_name(const Token& token);

// Words that end a SELECT list, so that "SELECT a, FROM t" may keep a trailing comma.
inline bool ends_select_list(const Token& token) {
  if (token.kind == TokenKind::End || token.kind == TokenKind::RParen || token.kind == TokenKind::Semicolon) {
    return true;
  }
  if (token.kind != TokenKind::Word || token.quote != QuoteStyle::None) return false;
  switch (token.keyword) {
    case Keyword::From: case Keyword::Where: case Keyword::Group: case Keyword::Having:
    case Keyword::Qualify: case Keyword::Window: case Keyword::Order: case Keyword::Limit:
    case Keyword::Union: case Keyword::Except: case Keyword::Intersect: case Keyword::Minus:
    case Keyword::Into: case Keyword::Prewhere:
      return true;
    default:
      return false;
  }
}

template <class T>
class NodeList;

class Parser {
 public:
  Parser(std::string_view text, std::vector<Token> tokens, Arena& arena, DepthLimit limit);

  std::expected<std::vector<Statement>, ParseError> parse_statements();

 private:
  friend class Nest;
  template <class T>
  friend class Collector;
  template <class T>
  friend class NodeList;

  // --- cursor
  const Token& peek(size_t ahead = 0) const {
    if (failed_) return tokens_.back();
    size_t at = pos_ + ahead;
    return at < tokens_.size() ? tokens_[at] : tokens_.back();
  }
  const Token& advance() {
    const Token& token = peek();
    if (!failed_ && pos_ + 1 < tokens_.size()) ++pos_;
    split_shift_ = false;
    return token;
  }
  // The source text from the start of one token to the end of another.
  std::string_view span_text(const Token& first, const Token& last) const {
    size_t begin = static_cast<size_t>(first.text.data() - text_.data());
    size_t end = static_cast<size_t>(last.text.data() - text_.data()) + last.text.size();
    return text_.substr(begin, end - begin);
  }
  bool at(TokenKind kind, size_t ahead = 0) const { return peek(ahead).kind == kind; }
  bool at(Keyword keyword, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Word && t.keyword == keyword;
  }
  bool accept(TokenKind kind) {
    if (!at(kind)) return false;
    advance();
    return true;
  }
  bool accept(Keyword keyword) {
    if (!at(keyword)) return false;
    advance();
    return true;
  }
  bool accept(Keyword first, Keyword second);
  bool expect(TokenKind kind, std::string_view what);
  bool expect(Keyword keyword);
  bool accept_closing_angle();
  bool at_query_start(size_t ahead = 0) const;
  bool pivot_statement_ahead(size_t ahead = 0) const;
  bool at_word(std::string_view upper, size_t ahead = 0) const { return spells(peek(ahead), upper); }
  bool accept_word(std::string_view upper);
  // Words in upper case with single spaces, copied into the arena: "ON OVERFLOW".
  std::string_view upper_words(size_t first, size_t end);
  // A clause starts here, so the word is no implicit alias (CLUSTER BY, FINAL, ...).
  bool clause_ahead() const;
  // Past any '(' from here: does a query start there?
  bool parenthesized_query_ahead(size_t from = 0) const;
  bool query_ahead(size_t ahead = 0) const {
    const Token& token = peek(ahead);
    if (token.kind == TokenKind::Word) return token.keyword != Keyword::None && at_query_start(ahead);
    return token.kind == TokenKind::LParen && query_in_parentheses_ahead(ahead);
  }
  bool query_in_parentheses_ahead(size_t ahead) const;
  size_t closing_paren(size_t open) const;

  // --- errors and nesting (core.cpp)
  std::nullptr_t fail(std::string_view expected);
  std::nullptr_t fail_at(const Token& token, std::string_view expected);
  void too_deep();
  int begin_measure();
  int end_measure(int saved);
  bool grow(int& height, int levels_below);
  bool extend(int& height, int levels_below);
  int frame_height() const { return peak_ - depth_ + 1; }
  struct Checkpoint {
    size_t pos;
    int peak;
  };
  Checkpoint checkpoint() const { return {pos_, peak_}; }
  bool frame_too_deep() const {
    return depth_ > limit_.levels || (limit_.stack_floor != 0 && stack_position() < limit_.stack_floor);
  }
  void restore(Checkpoint point);
  // Whether a query may be tried at the current '(' (each place is tried once, so that
  // nested attempts cannot multiply), and the record that the attempt failed there.
  bool may_try_query() const;
  void query_failed(Checkpoint point);

  // --- names (core.cpp)
  // Called at nearly every token: kept inline.
  bool is_name(const Token& token, NameRule rule) const {
    if (token.kind != TokenKind::Word) return false;
    if (token.keyword == Keyword::Use && rule == NameRule::Alias) return false;  // USE INDEX (i)
    if (token.quote != QuoteStyle::None || token.keyword == Keyword::None) return true;
    switch (rule) {
      case NameRule::AnyWord: return true;
      case NameRule::Column: return !reserved_as_column(token.keyword);
      case NameRule::Alias: return !reserved_as_alias(token.keyword);
    }
    return false;
  }
  bool keyword_is_name(size_t ahead = 0, bool table = false) const;
  bool values_ahead(size_t ahead = 0) const { return at(Keyword::Values, ahead) && values_list_ahead(ahead); }
  bool values_list_ahead(size_t ahead) const;
  Ident ident_of(const Token& token);
  std::optional<Ident> parse_ident(NameRule rule);
  const Ident* parse_ident_node(NameRule rule);
  ObjectName parse_object_name(NameRule first_rule);
  bool stage_column_at(size_t ahead) const;
  std::span<const Ident> parse_ident_list();  // ( a, b, ... ) with the parentheses
  const Ident* parse_optional_alias();
  const TableAlias* parse_optional_table_alias();
  bool parse_alias_columns(TableAlias& alias);

  // A node of the tree, of the kind its type names, starting at `position`.
  template <class T>
  T* make_node(Position position) {
    T* made = arena_.make<T>();
    made->kind = T::kKind;
    made->position = position;
    return made;
  }

  // --- statements and queries (statement.cpp, query.cpp)
  bool parse_statement(std::vector<Statement>& out);
  void skip_other_statement();
  const Query* parse_query();
  const Query* continue_after_tail(Query* query);
  const PipeOperator* parse_pipe_operator();
  bool parse_pipe_body(PipeOperator& pipe);
  void parse_query_clauses(Query& query);
  std::string_view verbatim_clause();
  const Cte* parse_cte_search_cycle(Cte& cte);
  const Query* parse_query_after(const Token& start, const With* with, const SetExpr* first);
  const With* parse_with();
  const Cte* parse_cte();
  bool cte_ahead() const;
  struct SetOperatorAt {
    int precedence;
  };
  std::optional<SetOperatorAt> set_operator_at(size_t ahead) const;
  bool parse_set_operator(SetOperator& op, SetQuantifier& quantifier, SetOperatorForm& form);
  const SetExpr* parse_set_expr(int min_precedence);
  const SetExpr* continue_set_expr(const SetExpr* left, int min_precedence);
  const SetExpr* parse_set_operand(bool right_operand);
  const Values* parse_values(bool may_alias);
  const SetExpr* parse_pivot_statement();
  const ValuesRow* parse_values_row();
  const LimitBy* parse_limit_by(const Expr* limit, const Expr* offset);
  void parse_query_tail(Query& query);
  const OrderBy* parse_order_by();
  bool parse_sort_options(SortDirection& direction, NullsOrder& nulls);
  const Fetch* parse_fetch();

  // --- INSERT, UPDATE and DELETE in queries (dml.cpp)
  bool dml_ahead(size_t ahead = 0) const;
  const Query* parse_dml_query();
  const SetExpr* parse_dml();
  const Table* parse_dml_target(DmlKind kind);
  void parse_output(Dml& dml);
  List<SelectItem> parse_item_list();
  const OnConflict* parse_on_conflict();

  // --- SELECT (select.cpp)
  const Select* parse_select();
  const Select* parse_from_first();
  bool parse_select_head(Select& select);
  bool parse_select_items(Select& select);
  bool list_ends_here(size_t ahead = 0) const { return ends_select_list(peek(ahead)) && clause_ends_list(ahead); }
  bool clause_ends_list(size_t ahead) const;
  bool parse_from(Select& select);
  bool parse_select_rest(Select& select);
  const SelectInto* parse_select_into();
  std::string_view export_options();
  std::string_view parse_select_modifiers();
  const LateralView* parse_lateral_view();
  const Expr* parse_qualified_wildcard();
  bool parse_connect_by(Select& select);
  const SelectItem* parse_select_item();
  bool qualified_wildcard_ahead() const;
  List<StarModifier> parse_star_modifiers();
  size_t star_pattern_ahead() const;
  bool unpack_ahead() const;
  bool transform_ahead() const;
  std::string_view row_format();
  const Transform* parse_transform();
  bool parse_star_modifier_items(StarModifier& modifier, bool with_alias);
  const GroupBy* parse_group_by();
  const Expr* parse_grouping_element();
  List<NamedWindow> parse_named_windows();

  // --- FROM (relation.cpp)
  bool parse_from_items(List<TableWithJoins>& items, List<LateralView>& views);
  const TableWithJoins* parse_table_with_joins();
  struct JoinOperatorWords {
    Join join;  // its operator's parts
    bool natural = false;
    size_t count = 0;  // tokens
  };
  std::optional<JoinOperatorWords> join_operator_at(size_t ahead) const;
  Join* parse_join_operator();
  void no_join_here();
  bool at_join_constraint() const;
  void parse_join_constraint(Join& join);
  bool attach_constraint(NodeList<Join>& joins, size_t levels_mark);
  const TableFactor* parse_table_factor();
  const TableFactor* parse_parenthesized_factor(bool lateral);
  const TableFactor* parse_unnest(bool lateral);
  const TableFactor* parse_named_table(bool lateral);
  bool special_call_ahead() const;
  const TableFactor* parse_table_function(bool lateral);
  ObjectName parse_table_name();
  void parse_table_clauses(NodeList<TableClause>& clauses, bool after_alias, bool call);
  void parse_with_offset(bool& with_offset, const Ident*& alias);
  bool table_clause_ahead() const;
  const TableClause* parse_table_clause(bool after_alias);
  const TableFactor* parse_match_recognize(const TableFactor* source);
  std::string_view words_until(std::initializer_list<std::string_view> stops);
  // Tokens kept as written from here: the first `taken` whatever they are, then up to the
  // end of the text, a ';', a ')' that closes an enclosing parenthesis, or a token at
  // depth zero before which `stop` says to end; "" when none is taken.
  template <class Stop>
  std::string_view kept_as_written(size_t taken, Stop stop) {
    const Token& first = peek();
    const Token* last = nullptr;
    int depth = 0;
    for (size_t count = 0;; ++count) {
      const Token& token = peek();
      if (token.kind == TokenKind::End || failed_) break;
      if (count >= taken && depth == 0 &&
          (token.kind == TokenKind::Semicolon || token.kind == TokenKind::RParen || stop())) {
        break;
      }
      if (token.kind == TokenKind::LParen) ++depth;
      if (token.kind == TokenKind::RParen) --depth;
      last = &advance();
    }
    return last ? span_text(first, *last) : std::string_view();
  }
  // item, item, ...: what `item` reads (nullptr on failure), until no comma follows or
  // `ends` holds after one (a trailing comma).
  template <class T, class Item, class Ends>
  List<T> comma_list(Item item, Ends ends) {
    NodeList<T> items(*this);
    do {
      if (items.size() > 0 && ends()) break;
      const T* each = item();
      if (!each) return {};
      items.push(each);
    } while (accept(TokenKind::Comma));
    return items.finish();
  }
  // A type of one word, the word here: DATE of DATE '2024-01-01', the charset of
  // _utf8mb4'abc'.
  const DataType* parse_type_word();
  const TableFactor* parse_array_join_items();
  List<AliasedExpr> parse_aliased_list();
  const TableFactor* parse_pivot(const TableFactor* source);
  const TableFactor* parse_unpivot(const TableFactor* source);
  const TableSample* parse_sample(bool before_alias);
  bool at_sample() const;
  const Join* parse_join();

  // --- expressions (expr.cpp, prefix.cpp, function.cpp)
  const Expr* parse_expr(int min_precedence = kPrecLowest);
  const Expr* continue_expr(const Expr* left, int min_precedence, int height);
  int infix_precedence() const;
  const Expr* parse_infix(const Expr* left, int precedence);
  const Expr* parse_is(const Expr* left);
  const Expr* parse_in(const Expr* left, bool negated);
  const Expr* parse_like(const Expr* left, bool negated);
  const Expr* parse_quantified();
  const Expr* parse_ternary(const Expr* condition);
  bool ternary_ahead() const;
  const Expr* parse_is_form(Is& is);
  const Expr* parse_postfix(const Expr* left);
  const Expr* parse_prefix();
  const Expr* parse_word_prefix();
  const Expr* parse_name_expr();
  const Expr* parse_running_or_final();
  const Expr* parse_string_literal();
  const Expr* parse_typed_constructor();
  const Expr* parse_match_against();
  bool typed_string_ahead() const;
  bool introducer_ahead() const;
  const Expr* parse_introduced_string();
  const Expr* parse_parenthesized();
  const Expr* parse_case();
  const Expr* parse_cast(CastKind kind);
  const Expr* parse_interval();
  const Expr* parse_typed_string();
  const Expr* parse_array(bool keyword);
  const Expr* parse_dict(bool map);
  const Expr* parse_lambda_keyword();
  const Expr* parse_placeholder();
  List<Expr> parse_expr_list();  // e1, e2, ... without parentheses; a trailing comma may end it
  const Expr* parse_list_comprehension(const Token& open, const Expr* element);
  const Expr* parse_function(ObjectName name);
  const Expr* parse_special_form(const Token& name);
  const Expr* parse_extract();
  const Expr* parse_position();
  const Expr* parse_substring();
  const Expr* parse_trim();
  const Expr* parse_overlay();
  // The name and first argument of a special form, whose keywords decide whether it is
  // one or an ordinary call; nullopt after a failure.
  struct SpecialFormStart {
    const Token* name;
    const Expr* first;
    int first_levels;
  };
  std::optional<SpecialFormStart> open_special_form(int first_precedence = kPrecLowest);
  bool parse_function_args(Function& function);
  bool parse_remaining_args(Function& function, NodeList<FunctionArg>& args);
  const Expr* finish_call(const Token& name, const Expr* first, int first_levels);
  const FunctionArg* parse_function_arg();
  bool parse_call_clauses(Function& function);
  bool parse_clauses(NodeList<CallClause>& clauses, bool words_optional);
  List<ColumnDef> parse_column_defs();
  const ColumnDef* parse_column_def();
  bool convert_type_ahead() const;
  const Expr* parse_convert();
  const Expr* parse_next_value();
  bool call_clause_ahead() const;
  const Expr* parse_arrow_lambda();
  bool lambda_ahead() const;
  void parse_function_tail(Function& function);
  const WindowSpec* parse_window_spec();
  const WindowFrame* parse_window_frame();
  bool parse_frame_bound(FrameBound& bound);
  const Ident* parse_interval_unit(std::string_view& precision);
  bool unit_ends_interval_value() const;

  // --- data types (data_type.cpp)
  const DataType* parse_data_type();
  bool parse_type_args(DataType& type, TokenKind close);

  std::string_view text_;
  std::vector<Token> tokens_;
  Arena& arena_;
  DepthLimit limit_;
  size_t pos_ = 0;
  bool failed_ = false;
  ParseError error_;
  // A '>>' token of which one '>' already closed a type argument list.
  bool split_shift_ = false;
  // Inside subscripts and dictionary keys a ':' is a separator, not a JSON access.
  int colon_is_separator_ = 0;
  // A WITH turned out to lead an INSERT, UPDATE, DELETE or MERGE.
  bool other_statement_ = false;
  // Inside CONNECT BY, PRIOR is an operator.
  int in_connect_by_ = 0;

  // Nesting: depth_ counts open frames, peak_ the deepest level reached below the
  // current frame (see Nest).
  int depth_ = 0;
  int peak_ = 0;

  std::vector<bool> query_failed_;
  // Per join of the FROM items being parsed: how many levels it reaches below them.
  std::vector<int> join_levels_;
  // Per token: a '?' that a ':' pairs with (c ? a : b); filled at the first '?'.
  mutable std::vector<bool> ternary_;
  // Per '(' token: its ')' (see closing_paren).
  mutable std::vector<uint32_t> closing_;

  std::vector<const void*> nodes_;
  std::vector<Ident> idents_;
  std::vector<TypeArg> type_args_;
  std::vector<std::string_view> views_;
};

// One level of nesting: every function that builds a node whose children come from
// nested calls opens one, so parser recursion and tree depth are bounded together.
class Nest {
 public:
  explicit Nest(Parser& parser) : parser_(parser), outer_peak_(parser.peak_) {
    ++parser_.depth_;
    parser_.peak_ = parser_.depth_;
    if (parser_.frame_too_deep()) parser_.too_deep();
  }
  ~Nest() {
    parser_.peak_ = parser_.peak_ > outer_peak_ ? parser_.peak_ : outer_peak_;
    --parser_.depth_;
  }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;

 private:
  Parser& parser_;
  int outer_peak_;
};

// Builds a list on a shared stack, so nested lists need no allocation of their own.
// Lists nest like the calls that build them: a list must be finished (or gone) before
// an enclosing list takes its next item.
template <class T>
class Collector {
 public:
  Collector(std::vector<T>& stack, Arena& arena) : stack_(stack), arena_(arena), mark_(stack.size()) {}
  ~Collector() { stack_.resize(mark_); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  void push(const T& item) { stack_.push_back(item); }
  size_t size() const { return stack_.size() - mark_; }
  std::span<const T> finish() {
    auto out = arena_.copy(std::span<const T>(stack_.data() + mark_, size()));
    stack_.resize(mark_);
    return out;
  }

 private:
  std::vector<T>& stack_;
  Arena& arena_;
  size_t mark_;
};

template <class T>
class NodeList {
 public:
  explicit NodeList(Parser& parser)
      : stack_(parser.nodes_), arena_(parser.arena_), mark_(parser.nodes_.size()) {}
  ~NodeList() { stack_.resize(mark_); }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  void push(const T* item) { stack_.push_back(item); }
  size_t size() const { return stack_.size() - mark_; }
  // An item pushed earlier, which the parse may still complete (nodes are the parser's
  // own until the parse ends).
  T* at(size_t index) const { return static_cast<T*>(const_cast<void*>(stack_[mark_ + index])); }
  List<T> finish() { return split_off(0); }
  // The items from `index` on, as a list of their own; they leave this one.
  List<T> split_off(size_t index) {
    size_t count = size() - index;
    if (count == 0) return {};
    auto** out = static_cast<const T**>(arena_.allocate(sizeof(const T*) * count, alignof(const T*)));
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<const T*>(stack_[mark_ + index + i]);
    stack_.resize(mark_ + index);
    return List<T>(out, count);
  }

 private:
  std::vector<const void*>& stack_;
  Arena& arena_;
  size_t mark_;
};

}  // namespace sql::detail
