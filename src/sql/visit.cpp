#include "sql/visit.h"

namespace sql {

namespace {

class Walker {
 public:
  explicit Walker(ExprVisitor& visitor) : visitor_(visitor) {}

  void expr(const Expr* node);
  void query(const Query* node);
  void set_expr(const SetExpr* node);
  void table_factor(const TableFactor* node);

 private:
  void exprs(List<Expr> items) {
    for (const Expr* item : items) expr(item);
  }
  void aliased(List<AliasedExpr> items) {
    for (const AliasedExpr* item : items) expr(item->expr);
  }
  void order_by(const OrderBy* order) {
    if (!order) return;
    for (const OrderByItem* item : order->items) expr(item->expr);
  }
  void window(const WindowSpec* definition) {
    if (!definition) return;
    exprs(definition->partition_by);
    order_by(definition->order_by);
    if (definition->frame) {
      expr(definition->frame->start.offset);
      expr(definition->frame->end.offset);
    }
  }
  void args(List<FunctionArg> list) {
    for (const FunctionArg* arg : list) expr(arg->value);
  }
  void children(const Expr& node);
  void select(const Select& node);

  ExprVisitor& visitor_;
};

void Walker::expr(const Expr* node) {
  if (!node) return;
  if (visitor_.enter(*node)) children(*node);
  visitor_.leave(*node);
}

void Walker::children(const Expr& node) {
  switch (node.kind) {
    case ExprKind::Identifier: case ExprKind::CompoundIdentifier: case ExprKind::Literal:
    case ExprKind::TypedString: case ExprKind::Placeholder: case ExprKind::Wildcard:
      return;
    case ExprKind::Unary: return expr(as<Unary>(&node)->operand);
    case ExprKind::Binary: {
      const auto* binary = as<Binary>(&node);
      expr(binary->left);
      return expr(binary->right);
    }
    case ExprKind::Nested: return expr(as<Nested>(&node)->inner);
    case ExprKind::Tuple: return exprs(as<Tuple>(&node)->items);
    case ExprKind::Is: {
      const auto* is = as<Is>(&node);
      expr(is->operand);
      return expr(is->right);
    }
    case ExprKind::InList: {
      const auto* in = as<InList>(&node);
      expr(in->operand);
      return exprs(in->items);
    }
    case ExprKind::InSubquery: {
      const auto* in = as<InSubquery>(&node);
      expr(in->operand);
      return query(in->subquery);
    }
    case ExprKind::InUnnest: {
      const auto* in = as<InUnnest>(&node);
      expr(in->operand);
      return expr(in->array);
    }
    case ExprKind::Between: {
      const auto* between = as<Between>(&node);
      expr(between->operand);
      expr(between->low);
      return expr(between->high);
    }
    case ExprKind::Like: {
      const auto* like = as<Like>(&node);
      expr(like->operand);
      expr(like->pattern);
      return expr(like->escape);
    }
    case ExprKind::Quantified: {
      const auto* quantified = as<Quantified>(&node);
      exprs(quantified->items);
      return query(quantified->subquery);
    }
    case ExprKind::Function: {
      const auto* function = as<Function>(&node);
      args(function->args);
      query(function->subquery);
      order_by(function->order_by);
      expr(function->limit);
      order_by(function->within_group);
      expr(function->filter);
      return window(function->over);
    }
    case ExprKind::Case: {
      const auto* node_case = as<Case>(&node);
      expr(node_case->operand);
      for (const WhenClause* when : node_case->whens) {
        expr(when->condition);
        expr(when->result);
      }
      return expr(node_case->otherwise);
    }
    case ExprKind::Cast: return expr(as<Cast>(&node)->expr);
    case ExprKind::Extract: return expr(as<Extract>(&node)->source);
    case ExprKind::PositionOf: {
      const auto* position = as<PositionOf>(&node);
      expr(position->needle);
      return expr(position->haystack);
    }
    case ExprKind::Substring: {
      const auto* substring = as<Substring>(&node);
      expr(substring->expr);
      expr(substring->from);
      return expr(substring->length);
    }
    case ExprKind::Trim: {
      const auto* trim = as<Trim>(&node);
      expr(trim->characters);
      return expr(trim->expr);
    }
    case ExprKind::Overlay: {
      const auto* overlay = as<Overlay>(&node);
      expr(overlay->expr);
      expr(overlay->placing);
      expr(overlay->from);
      return expr(overlay->length);
    }
    case ExprKind::Interval: return expr(as<Interval>(&node)->value);
    case ExprKind::Subquery: return query(as<Subquery>(&node)->query);
    case ExprKind::Exists: return query(as<Exists>(&node)->query);
    case ExprKind::Array: return exprs(as<Array>(&node)->items);
    case ExprKind::Dict:
      for (const DictEntry* entry : as<Dict>(&node)->entries) {
        expr(entry->key);
        expr(entry->value);
      }
      return;
    case ExprKind::Subscript: {
      const auto* subscript = as<Subscript>(&node);
      expr(subscript->base);
      expr(subscript->index);
      return expr(subscript->end);
    }
    case ExprKind::FieldAccess: return expr(as<FieldAccess>(&node)->base);
    case ExprKind::JsonAccess: return expr(as<JsonAccess>(&node)->base);
    case ExprKind::Lambda: return expr(as<Lambda>(&node)->body);
    case ExprKind::Collate: return expr(as<Collate>(&node)->expr);
    case ExprKind::AtTimeZone: {
      const auto* at_zone = as<AtTimeZone>(&node);
      expr(at_zone->expr);
      return expr(at_zone->zone);
    }
    case ExprKind::Grouping: return exprs(as<Grouping>(&node)->items);
  }
}

void Walker::query(const Query* node) {
  if (!node) return;
  if (visitor_.enter_query(*node)) {
    if (node->with) {
      for (const Cte* cte : node->with->ctes) query(cte->query);
    }
    set_expr(node->body);
    order_by(node->order_by);
    expr(node->limit);
    expr(node->offset);
    if (node->fetch) expr(node->fetch->quantity);
  }
  visitor_.leave_query(*node);
}

void Walker::set_expr(const SetExpr* node) {
  if (!node) return;
  switch (node->kind) {
    case SetExprKind::Select: return select(*as<Select>(node));
    case SetExprKind::SetOperation: {
      const auto* operation = as<SetOperation>(node);
      set_expr(operation->left);
      return set_expr(operation->right);
    }
    case SetExprKind::Parenthesized: return query(as<ParenthesizedQuery>(node)->query);
    case SetExprKind::Values:
      for (const ValuesRow* row : as<Values>(node)->rows) exprs(row->items);
      return;
  }
}

void Walker::select(const Select& node) {
  exprs(node.distinct_on);
  for (const SelectItem* item : node.items) {
    expr(item->expr);
    for (const StarModifier* modifier : item->modifiers) aliased(modifier->items);
  }
  for (const TableWithJoins* from : node.from) {
    table_factor(from->relation);
    for (const Join* join : from->joins) {
      table_factor(join->relation);
      expr(join->on);
    }
  }
  expr(node.where);
  if (node.group_by) exprs(node.group_by->items);
  expr(node.having);
  for (const NamedWindow* named : node.windows) window(named->definition);
  expr(node.qualify);
}

void Walker::table_factor(const TableFactor* node) {
  if (!node) return;
  switch (node->kind) {
    case TableFactorKind::Table: {
      const auto* table = as<Table>(node);
      args(table->args);
      if (table->sample) {
        expr(table->sample->quantity);
        expr(table->sample->seed);
      }
      return;
    }
    case TableFactorKind::Derived: {
      const auto* derived = as<Derived>(node);
      query(derived->subquery);
      if (derived->sample) {
        expr(derived->sample->quantity);
        expr(derived->sample->seed);
      }
      return;
    }
    case TableFactorKind::NestedJoin: {
      const TableWithJoins* inner = as<NestedJoin>(node)->inner;
      table_factor(inner->relation);
      for (const Join* join : inner->joins) {
        table_factor(join->relation);
        expr(join->on);
      }
      return;
    }
    case TableFactorKind::Unnest: return exprs(as<Unnest>(node)->arrays);
    case TableFactorKind::Pivot: {
      const auto* pivot = as<Pivot>(node);
      table_factor(pivot->source);
      aliased(pivot->aggregates);
      expr(pivot->column);
      aliased(pivot->values);
      return query(pivot->values_query);
    }
    case TableFactorKind::Unpivot: {
      const auto* unpivot = as<Unpivot>(node);
      table_factor(unpivot->source);
      return aliased(unpivot->columns);
    }
  }
}

}  // namespace

void walk(const Expr& expr, ExprVisitor& visitor) { Walker(visitor).expr(&expr); }
void walk(const Query& query, ExprVisitor& visitor) { Walker(visitor).query(&query); }
void walk(const SetExpr& body, ExprVisitor& visitor) { Walker(visitor).set_expr(&body); }
void walk(const TableFactor& relation, ExprVisitor& visitor) { Walker(visitor).table_factor(&relation); }

}  // namespace sql
