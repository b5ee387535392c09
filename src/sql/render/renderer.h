// The renderer behind sql::render: one method per kind of node.
#pragma once

#include <string>
#include <string_view>

#include "sql/ast.h"

namespace sql::detail {

// Writes SQL text for AST nodes by appending to a borrowed string, which must outlive the
// renderer. The node and factor overloads are generated from the kind-list macros, one per kind.
// expr and table_factor pick the overload for a node's concrete kind.
class Renderer {
 public:
  // Holds only the reference; nothing is written on construction.
  explicit Renderer(std::string& out) : out_(out) {}

  void query(const Query& query);
  void set_expr(const SetExpr& body);
  // The generic lambda gets the node as its concrete kind, so overload resolution picks the
  // matching node method.
  void expr(const Expr& node) {
    dispatch_expr(node, [this](const auto& kind) { this->node(kind); });
  }
  void data_type(const DataType& type);
  // Does the same as expr for FROM items, calling the matching factor overload.
  void table_factor(const TableFactor& relation) {
    dispatch_table_factor(relation, [this](const auto& kind) { this->factor(kind); });
  }
  void object_name(const ObjectName& name);

 private:
  // All output goes through put, which appends with no separators, so each caller writes its own
  // spaces and punctuation.
  void put(std::string_view text) { out_.append(text); }
  void put(char c) { out_.push_back(c); }
  void ident(const Ident& ident);
  void idents(std::span<const Ident> idents);
  void column_list(std::span<const Ident> columns);
  void upper(std::string_view word);
  void literal(const LiteralValue& value);
  void exprs(List<Expr> items);
  void aliased_list(List<AliasedExpr> items);
  void order_by(const OrderBy& order_by, std::string_view word = "ORDER");
  void sort_options(SortDirection direction, NullsOrder nulls);
  void function_arg(const FunctionArg& arg);
  void function_args(List<FunctionArg> args);
  void call_clause(const CallClause& clause);
  void column_defs(List<ColumnDef> columns);
  // first_in_call is true when no argument precedes the clauses; factor(Table) passes whether its
  // argument list is empty.
  void call_clauses(bool first_in_call, List<CallClause> clauses);
  void window_spec(const WindowSpec& window);
  void frame_bound(const FrameBound& bound);
  void aliased(const AliasedExpr& item);
  void with(const With& with);
  void cte(const Cte& cte);
  void query_tail(const Query& query);
  void pipe(const PipeOperator& pipe);
  void set_operator(SetOperator op, SetQuantifier quantifier, const SetOperatorForm& form);
  void lateral_views(List<LateralView> views);
  void select(const Select& select);
  void dml(const Dml& dml);
  void select_head(const Select& select);
  void into(const SelectInto& into);
  void select_items(const Select& select);
  void from(const Select& select);
  void select_item(const SelectItem& item);
  void star_modifiers(List<StarModifier> modifiers);
  void transform(const Transform& transform);
  void group_by(const GroupBy& group_by);
  void table_with_joins(const TableWithJoins& item);
  void join(const Join& join);
  // Takes a pointer because an alias is optional; null writes nothing.
  void table_alias(const TableAlias* alias);
  void with_offset(bool with_offset, const Ident* alias);
  // after_alias selects which of the clauses to write, so one list serves both sides of the alias.
  void table_clauses(List<TableClause> clauses, bool after_alias);
  void sample(const TableSample& sample);
  // The operand of a prefix operator, with a space where the two would lex as one token.
  void operand_after(std::string_view op, const Expr& operand);

  // Expressions, one per kind.
#define RILO_SQL_RENDER_EXPR(name) void node(const name& node);
  // Expands to one node overload for each expression kind in the list.
  RILO_SQL_EXPR_KINDS(RILO_SQL_RENDER_EXPR)
#undef RILO_SQL_RENDER_EXPR

  // FROM items, one per kind.
#define RILO_SQL_RENDER_FACTOR(name) void factor(const name& node);
  RILO_SQL_TABLE_FACTOR_KINDS(RILO_SQL_RENDER_FACTOR)
#undef RILO_SQL_RENDER_FACTOR

  std::string& out_;
};

}  // namespace sql::detail
