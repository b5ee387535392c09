// The renderer behind sql::render: one method per kind of node.
#pragma once

#include <string>
#include <string_view>

#include "sql/ast.h"

namespace sql::detail {

class Renderer {
 public:
  explicit Renderer(std::string& out) : out_(out) {}

  void query(const Query& query);
  void set_expr(const SetExpr& body);
  void select(const Select& select);
  void expr(const Expr& expr);
  void data_type(const DataType& type);
  void table_factor(const TableFactor& relation);
  void object_name(const ObjectName& name);

 private:
  void put(std::string_view text) { out_.append(text); }
  void put(char c) { out_.push_back(c); }
  void ident(const Ident& ident);
  void idents(std::span<const Ident> idents);
  void upper(std::string_view word);
  void literal(const LiteralValue& value);
  void exprs(List<Expr> items);
  void order_by(const OrderBy& order_by);
  void sort_options(SortDirection direction, NullsOrder nulls);
  void function(const Function& function);
  void function_arg(const FunctionArg& arg);
  void window_spec(const WindowSpec& window);
  void frame_bound(const FrameBound& bound);
  void aliased(const AliasedExpr& item);
  void with(const With& with);
  void select_item(const SelectItem& item);
  void table_with_joins(const TableWithJoins& item);
  void join(const Join& join);
  void table_alias(const TableAlias* alias);
  void sample(const TableSample& sample);
  void binary(const Binary& binary);
  void unary(const Unary& unary);
  void operand_clauses(const Expr& expr);

  std::string& out_;
};

}  // namespace sql::detail
