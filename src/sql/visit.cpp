/*
 * Walks an AST in source order, reporting each expression reached to an ExprVisitor and each query
 * to enter_query and leave_query. For an expression, enter decides whether its children are
 * walked, and leave follows every enter whether or not they were. FROM items, set operations and
 * clauses are never reported themselves; only the expressions and queries inside them are.
 * Left-deep chains of binary operators and of set operations are walked in loops, so their depth
 * does not add one stack frame per link. Null child pointers are skipped in expr, query, set_expr,
 * table_factor and the other pointer-taking helpers.
 */
#include "sql/visit.h"

#include <vector>

namespace sql {

namespace {

// Holds only the visitor reference; each walk call builds its own Walker.
class Walker {
 public:
  explicit Walker(ExprVisitor& visitor) : visitor_(visitor) {}

  void expr(const Expr* node) {
    if (!node) return;
    // Binary nodes go to chain, so a long left-deep chain does not recurse once per operator.
    if (node->kind == ExprKind::Binary) return chain(static_cast<const Binary&>(*node));
    if (visitor_.enter(*node)) dispatch_expr(*node, [this](const auto& kind) { children(kind); });
    visitor_.leave(*node);
  }
  void query(const Query* node);
  void set_expr(const SetExpr* node);
  // A FROM item gets no enter or leave of its own; only the expressions and queries inside it
  // reach the visitor.
  void table_factor(const TableFactor* node) {
    if (node) dispatch_table_factor(*node, [this](const auto& kind) { factor(kind); });
  }

 private:
  void exprs(List<Expr> items) {
    for (const Expr* item : items) expr(item);
  }
  // Only the expression is visited; alias names are not.
  void aliased(List<AliasedExpr> items) {
    for (const AliasedExpr* item : items) expr(item->expr);
  }
  void order_by(const OrderBy* order);
  void window(const WindowSpec* definition);
  // clauses and column_defs recurse into each other, because a column definition's options are
  // call clauses that may themselves hold column definitions.
  void clauses(List<CallClause> list) {
    for (const CallClause* clause : list) {
      expr(clause->value);
      column_defs(clause->columns);
    }
  }
  void column_defs(List<ColumnDef> columns) {
    for (const ColumnDef* column : columns) clauses(column->options);
  }
  // Visits the key before the value; either may be null.
  void args(List<FunctionArg> list) {
    for (const FunctionArg* arg : list) {
      expr(arg->key);
      expr(arg->value);
    }
  }
  void chain(const Binary& top);
  void select(const Select& node);
  // Parts are visited in order: target, assignments, output, source query, FROM items, WHERE,
  // conflict handling, then RETURNING.
  void dml(const Dml& node) {
    table_factor(node.target);
    exprs(node.assignments);
    select_items(node.output);
    if (node.output_into) exprs(node.output_into->targets);
    query(node.source);
    for (const TableWithJoins* item : node.from) table_with_joins(*item);
    expr(node.where);
    if (node.conflict) {
      exprs(node.conflict->assignments);
      expr(node.conflict->where);
    }
    select_items(node.returning);
  }
  void select_items(List<SelectItem> items);
  void star_modifiers(List<StarModifier> modifiers) {
    for (const StarModifier* modifier : modifiers) aliased(modifier->items);
  }
  void group_by(const GroupBy* node) {
    if (node) exprs(node->items);
  }
  void table_with_joins(const TableWithJoins& item);
  void lateral_views(List<LateralView> views) {
    for (const LateralView* view : views) expr(view->function);
  }
  void join(const Join& join);
  void sample(const TableSample* node);
  void pipe(const PipeOperator& node);

  // The children of each kind of expression, in source order.
  void children(const Identifier&) {}
  void children(const CompoundIdentifier&) {}
  void children(const Literal&) {}
  void children(const TypedString&) {}
  void children(const Placeholder&) {}
  void children(const Wildcard& node) { star_modifiers(node.modifiers); }
  void children(const Unary& node) { expr(node.operand); }
  void children(const Binary& node) {
    expr(node.left);
    expr(node.right);
  }
  void children(const Nested& node) { expr(node.inner); }
  void children(const Tuple& node) { exprs(node.items); }
  void children(const Is& node) {
    expr(node.operand);
    expr(node.right);
  }
  void children(const InList& node) {
    expr(node.operand);
    exprs(node.items);
  }
  void children(const InSubquery& node) {
    expr(node.operand);
    query(node.subquery);
  }
  void children(const InUnnest& node) {
    expr(node.operand);
    expr(node.array);
  }
  void children(const Between& node) {
    expr(node.operand);
    expr(node.low);
    expr(node.high);
  }
  void children(const Like& node) {
    expr(node.operand);
    expr(node.pattern);
    expr(node.escape);
  }
  void children(const Quantified& node) {
    exprs(node.items);
    query(node.subquery);
  }
  void children(const Function& node);
  void children(const Case& node) {
    expr(node.operand);
    for (const WhenClause* when : node.whens) {
      expr(when->condition);
      expr(when->result);
    }
    expr(node.otherwise);
  }
  void children(const Cast& node) {
    expr(node.expr);
    expr(node.format);
  }
  void children(const Extract& node) { expr(node.source); }
  void children(const PositionOf& node) {
    expr(node.needle);
    expr(node.haystack);
  }
  void children(const Substring& node) {
    expr(node.expr);
    expr(node.from);
    expr(node.length);
  }
  void children(const Trim& node) {
    expr(node.characters);
    expr(node.expr);
  }
  void children(const Overlay& node) {
    expr(node.expr);
    expr(node.placing);
    expr(node.from);
    expr(node.length);
  }
  void children(const Interval& node) {
    expr(node.value);
    for (const IntervalPart* part : node.more) expr(part->value);
  }
  void children(const Subquery& node) { query(node.query); }
  void children(const Exists& node) { query(node.query); }
  void children(const Array& node) { exprs(node.items); }
  void children(const Dict& node) {
    for (const DictEntry* entry : node.entries) {
      expr(entry->key);
      expr(entry->value);
    }
  }
  void children(const Subscript& node) {
    expr(node.base);
    expr(node.index);
    expr(node.end);
  }
  void children(const FieldAccess& node) { expr(node.base); }
  void children(const JsonAccess& node) {
    expr(node.base);
    expr(node.index);
  }
  void children(const Lambda& node) { expr(node.body); }
  void children(const Collate& node) { expr(node.expr); }
  void children(const AtTimeZone& node) {
    expr(node.expr);
    expr(node.zone);
  }
  void children(const Grouping& node) { exprs(node.items); }
  void children(const AdjacentStrings& node) { exprs(node.parts); }
  void children(const ListComprehension& node) {
    expr(node.element);
    expr(node.source);
    expr(node.condition);
  }
  void children(const MethodCall& node) {
    expr(node.base);
    expr(node.call);
  }
  void children(const MatchAgainst& node) {
    exprs(node.columns);
    expr(node.against);
  }
  // Only the window specification is visited.
  void children(const NextValue& node) { window(node.over); }

  // The expressions and queries of each kind of FROM item.
  void factor(const Table& node) {
    // Visits the call's arguments and clauses, then each table clause's arguments, value, upper
    // bound and column definitions, then the sample. The table name and alias are not visited.
    args(node.args);
    clauses(node.arg_clauses);
    for (const TableClause* clause : node.clauses) {
      args(clause->args);
      expr(clause->value);
      expr(clause->upper);
      column_defs(clause->columns);
    }
    sample(node.sample);
  }
  void factor(const Derived& node) {
    query(node.subquery);
    sample(node.sample);
  }
  void factor(const NestedJoin& node) {
    for (const TableWithJoins* item : node.items) table_with_joins(*item);
    lateral_views(node.lateral_views);
  }
  void factor(const Unnest& node) { exprs(node.arrays); }
  void factor(const Pivot& node) {
    table_factor(node.source);
    aliased(node.aggregates);
    expr(node.column);
    aliased(node.values);
    order_by(node.any_order_by);
    query(node.values_query);
    expr(node.default_on_null);
  }
  void factor(const Unpivot& node) {
    table_factor(node.source);
    aliased(node.columns);
  }
  void factor(const ArrayJoinItems& node) { aliased(node.items); }
  void factor(const TableFunction& node) { expr(node.call); }
  // Definitions are visited through aliased, so only their conditions are seen; the pattern and
  // subset text are not.
  void factor(const MatchRecognize& node) {
    table_factor(node.source);
    exprs(node.partition_by);
    order_by(node.order_by);
    aliased(node.measures);
    aliased(node.defines);
  }

  ExprVisitor& visitor_;
};

// A chain a + b + c is Binary(Binary(a, b), c): the walk goes down the left operands in a
// loop and back up through a list, with the same enter and leave order as recursion.
void Walker::chain(const Binary& top) {
  // The first 16 links are kept in a stack array. When a 17th arrives, all 16 are copied into the
  // vector, which then takes every later link, so one buffer always holds the whole chain in
  // order.
  constexpr size_t kInline = 16;
  const Binary* inline_links[kInline];
  std::vector<const Binary*> heap_links;
  size_t count = 0;
  const Expr* current = &top;
  while (const auto* link = as<Binary>(current)) {
    // When enter declines a link, it is left at once, and current becomes null so that
    // expr(current) does nothing. Only the links entered before it then get their right operands
    // and leaves.
    if (!visitor_.enter(*link)) {
      visitor_.leave(*link);
      current = nullptr;
      break;
    }
    if (count < kInline) {
      inline_links[count] = link;
    } else {
      if (heap_links.empty()) heap_links.assign(inline_links, inline_links + kInline);
      heap_links.push_back(link);
    }
    ++count;
    current = link->left;
  }
  // Example: for a + b + c, the top link is stored first and the inner (a + b) second, and current
  // ends at a. a is walked, then the loop walks b and leaves the inner link, then walks c and
  // leaves the top: the same order recursion gives.
  expr(current);
  const Binary* const* links = heap_links.empty() ? inline_links : heap_links.data();
  // Goes from the innermost link outward.
  for (size_t i = count; i-- > 0;) {
    expr(links[i]->right);
    visitor_.leave(*links[i]);
  }
}

// Each item's expression is visited with its fill bounds, and the interpolations come only after
// all the items.
void Walker::order_by(const OrderBy* order) {
  if (!order) return;
  for (const OrderByItem* item : order->items) {
    expr(item->expr);
    if (item->fill) {
      expr(item->fill->from);
      expr(item->fill->to);
      expr(item->fill->step);
    }
  }
  for (const Interpolation* each : order->interpolations) expr(each->value);
}

// The frame's start and end offsets are visited; expr skips whichever is null.
void Walker::window(const WindowSpec* definition) {
  if (!definition) return;
  exprs(definition->partition_by);
  order_by(definition->order_by);
  if (definition->frame) {
    expr(definition->frame->start.offset);
    expr(definition->frame->end.offset);
  }
}

// The parts of a call are visited in this fixed order: parameters, arguments, subquery, clauses,
// ORDER BY, LIMIT, WITHIN GROUP, KEEP, FILTER, then the window.
void Walker::children(const Function& node) {
  args(node.parameters);
  args(node.args);
  query(node.subquery);
  clauses(node.clauses);
  order_by(node.order_by);
  expr(node.limit);
  order_by(node.within_group);
  order_by(node.keep);
  expr(node.filter);
  window(node.over);
}

void Walker::query(const Query* node) {
  if (!node) return;
  // When enter_query returns false, the whole query body is skipped, but leave_query is still
  // called.
  if (visitor_.enter_query(*node)) {
    if (node->with) {
      // Named WITH expressions are visited before the CTEs, and each CTE's query comes before its
      // cycle values.
      for (const WithExpr* named : node->with->expressions) expr(named->expr);
      for (const Cte* cte : node->with->ctes) {
        query(cte->query);
        if (cte->cycle) {
          expr(cte->cycle->to);
          expr(cte->cycle->default_value);
        }
      }
    }
    set_expr(node->body);
    order_by(node->order_by);
    exprs(node->cluster_by);
    exprs(node->distribute_by);
    order_by(node->sort_by);
    if (node->limit_by) {
      expr(node->limit_by->limit);
      expr(node->limit_by->offset);
      exprs(node->limit_by->by);
    }
    expr(node->limit);
    expr(node->offset);
    if (node->fetch) expr(node->fetch->quantity);
    exprs(node->settings);
    if (node->into) exprs(node->into->targets);
    // Pipe operators come after every other part of the query.
    for (const PipeOperator* each : node->pipes) pipe(*each);
  }
  visitor_.leave_query(*node);
}

// Every field is optional here, because each helper skips nulls or empty lists.
void Walker::pipe(const PipeOperator& node) {
  select_items(node.items);
  expr(node.expr);
  group_by(node.group_by);
  order_by(node.order_by);
  expr(node.limit);
  expr(node.offset);
  if (node.join) join(*node.join);
  for (const Query* each : node.queries) query(each);
  table_factor(node.factor);
  sample(node.sample);
}

void Walker::set_expr(const SetExpr* node) {
  if (!node) return;
  switch (node->kind) {
    case SetExprKind::Select: return select(*as<Select>(node));
    case SetExprKind::SetOperation: {
      // Left-deep, like operator chains.
      std::vector<const SetExpr*> rights;
      // Collects the right operands while walking down the left side, then visits the leftmost
      // operand and the rights in reverse. For example, (A UNION B) UNION C collects [C, B] with A
      // leftmost, so the visit order is A, B, C.
      const SetExpr* leftmost = node;
      while (const auto* operation = as<SetOperation>(leftmost)) {
        rights.push_back(operation->right);
        leftmost = operation->left;
      }
      set_expr(leftmost);
      for (size_t i = rights.size(); i-- > 0;) set_expr(rights[i]);
      return;
    }
    // Going through query means enter_query and leave_query apply to the parenthesized query.
    case SetExprKind::Parenthesized: return query(as<ParenthesizedQuery>(node)->query);
    case SetExprKind::Values:
      for (const ValuesRow* row : as<Values>(node)->rows) exprs(row->items);
      return;
    case SetExprKind::Dml: return dml(*as<Dml>(node));
    case SetExprKind::PivotStatement: {
      const auto* pivot = as<PivotStatement>(node);
      table_factor(pivot->source);
      exprs(pivot->on);
      aliased(pivot->using_values);
      return exprs(pivot->group_by);
    }
  }
}

// Each item's expression is visited before its star modifiers.
void Walker::select_items(List<SelectItem> items) {
  for (const SelectItem* item : items) {
    expr(item->expr);
    star_modifiers(item->modifiers);
  }
}

// Clauses are visited in source order, with INTO before FROM and QUALIFY last.
void Walker::select(const Select& node) {
  exprs(node.distinct_on);
  if (node.top) expr(node.top->quantity);
  select_items(node.items);
  if (node.transform) {
    exprs(node.transform->inputs);
    expr(node.transform->script);
  }
  if (node.into) exprs(node.into->targets);
  for (const TableWithJoins* from : node.from) table_with_joins(*from);
  lateral_views(node.lateral_views);
  expr(node.prewhere);
  expr(node.where);
  expr(node.start_with);
  expr(node.connect_by);
  group_by(node.group_by);
  expr(node.having);
  for (const NamedWindow* named : node.windows) window(named->definition);
  expr(node.qualify);
}

void Walker::table_with_joins(const TableWithJoins& item) {
  table_factor(item.relation);
  for (const Join* each : item.joins) join(*each);
}

// USING columns are identifiers only, so they are not visited; only the relation, the match
// condition and ON are.
void Walker::join(const Join& join) {
  table_factor(join.relation);
  expr(join.match_condition);
  expr(join.on);
}

// A missing sample is skipped. Each of its expression fields may be null.
void Walker::sample(const TableSample* node) {
  if (!node) return;
  expr(node->quantity);
  expr(node->bucket_total);
  expr(node->bucket_on);
  expr(node->offset);
  expr(node->seed);
}

}  // namespace

// Each overload builds a Walker. An expression root is entered and left like any other expression,
// and a query root goes through enter_query and leave_query.
void walk(const Expr& expr, ExprVisitor& visitor) { Walker(visitor).expr(&expr); }
void walk(const Query& query, ExprVisitor& visitor) { Walker(visitor).query(&query); }
void walk(const SetExpr& body, ExprVisitor& visitor) { Walker(visitor).set_expr(&body); }
void walk(const TableFactor& relation, ExprVisitor& visitor) { Walker(visitor).table_factor(&relation); }

}  // namespace sql
