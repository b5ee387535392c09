// Queries, set expressions and SELECT.
#include <vector>

#include "sql/render/renderer.h"

namespace sql::detail {

namespace {

std::string_view set_operator_text(SetOperator op) {
  switch (op) {
    case SetOperator::Union: return "UNION";
    case SetOperator::Except: return "EXCEPT";
    case SetOperator::Intersect: return "INTERSECT";
    case SetOperator::Minus: return "MINUS";
  }
  return "UNION";
}

// Each text carries its own leading space so it can follow the operator word directly; None yields
// nothing.
std::string_view set_quantifier_text(SetQuantifier quantifier) {
  switch (quantifier) {
    case SetQuantifier::None: return "";
    case SetQuantifier::All: return " ALL";
    case SetQuantifier::Distinct: return " DISTINCT";
    case SetQuantifier::ByName: return " BY NAME";
    case SetQuantifier::AllByName: return " ALL BY NAME";
    case SetQuantifier::DistinctByName: return " DISTINCT BY NAME";
  }
  return "";
}

// Side words carry a trailing space so they sit directly before OUTER or the operator.
std::string_view set_side_text(SetSide side) {
  switch (side) {
    case SetSide::None: return "";
    case SetSide::Inner: return "INNER ";
    case SetSide::Full: return "FULL ";
    case SetSide::Left: return "LEFT ";
  }
  return "";
}

}  // namespace

// Writes WITH, then the body, then the trailing clauses, then any pipe operators, each of which
// opens with " |> ".
void Renderer::query(const Query& query) {
  if (query.with) {
    with(*query.with);
    put(' ');
  }
  set_expr(*query.body);
  query_tail(query);
  for (const PipeOperator* each : query.pipes) pipe(*each);
}

// Tail clauses are written in this fixed order, whatever their order in the source.
void Renderer::query_tail(const Query& query) {
  if (query.order_by) {
    put(' ');
    order_by(*query.order_by);
  }
  if (!query.cluster_by.empty()) {
    put(" CLUSTER BY ");
    exprs(query.cluster_by);
  }
  if (!query.distribute_by.empty()) {
    put(" DISTRIBUTE BY ");
    exprs(query.distribute_by);
  }
  if (query.sort_by) {
    put(' ');
    order_by(*query.sort_by, "SORT");
  }
  if (query.limit_by) {
    put(" LIMIT ");
    expr(*query.limit_by->limit);
    if (query.limit_by->offset) {
      put(" OFFSET ");
      expr(*query.limit_by->offset);
    }
    put(" BY ");
    exprs(query.limit_by->by);
  }
  if (query.limit_all) put(" LIMIT ALL");
  // The comma form writes LIMIT offset, limit and needs both set; OFFSET and its ROW or ROWS are
  // not written in that form.
  if (query.limit_comma) {
    put(" LIMIT ");
    expr(*query.offset);
    put(", ");
    expr(*query.limit);
    if (query.limit_with_ties) put(" WITH TIES");
  } else {
    if (query.limit) {
      put(" LIMIT ");
      expr(*query.limit);
      // A percentage written with % joins the number (LIMIT 10%); the word form takes a space
      // (LIMIT 10 PERCENT).
      if (query.limit_percent == SampleUnit::PercentSign) put('%');
      if (query.limit_percent == SampleUnit::Percent) put(" PERCENT");
    }
    if (query.limit_with_ties) put(" WITH TIES");
    if (query.offset) {
      put(" OFFSET ");
      expr(*query.offset);
      if (query.offset_rows == OffsetRows::Row) put(" ROW");
      if (query.offset_rows == OffsetRows::Rows) put(" ROWS");
    }
  }
  if (query.fetch) {
    const Fetch& fetch = *query.fetch;
    put(" FETCH");
    // A bare FETCH omits both FIRST and NEXT.
    if (!fetch.bare) put(fetch.next ? " NEXT" : " FIRST");
    if (fetch.quantity) {
      put(' ');
      expr(*fetch.quantity);
      if (fetch.percent) put(" PERCENT");
    }
    if (fetch.rows == OffsetRows::Row) put(" ROW");
    if (fetch.rows == OffsetRows::Rows) put(" ROWS");
    if (fetch.end == FetchEnd::Only) put(" ONLY");
    if (fetch.end == FetchEnd::WithTies) put(" WITH TIES");
  }
  if (query.into) into(*query.into);
  // Extra clauses are written as their stored text, each after a space.
  for (const QueryClause* clause : query.clauses) {
    put(' ');
    put(clause->text);
  }
  if (!query.settings.empty()) {
    put(" SETTINGS ");
    exprs(query.settings);
  }
  if (query.format) {
    put(" FORMAT ");
    ident(*query.format);
  }
}

void Renderer::pipe(const PipeOperator& pipe) {
  put(" |> ");
  // Writes the keyword and then the items, the first after a space and the rest after commas.
  auto items = [&](std::string_view word) {
    put(word);
    for (size_t i = 0; i < pipe.items.size(); ++i) {
      put(i ? ", " : " ");
      select_item(*pipe.items[i]);
    }
  };
  switch (pipe.kind) {
    case PipeKind::Select: return items("SELECT");
    case PipeKind::Extend: return items("EXTEND");
    case PipeKind::Set: return items("SET");
    case PipeKind::Rename: return items("RENAME");
    case PipeKind::Drop:
      put("DROP ");
      return idents(pipe.names);
    case PipeKind::As:
      put("AS ");
      return ident(*pipe.alias);
    case PipeKind::Where:
      put("WHERE ");
      return expr(*pipe.expr);
    case PipeKind::Aggregate:
      items("AGGREGATE");
      if (pipe.group_by) {
        put(' ');
        group_by(*pipe.group_by);
      }
      return;
    case PipeKind::OrderBy: return order_by(*pipe.order_by);
    case PipeKind::Limit:
      put("LIMIT ");
      expr(*pipe.limit);
      if (pipe.offset) {
        put(" OFFSET ");
        expr(*pipe.offset);
      }
      return;
    case PipeKind::Join: {
      size_t at = out_.size();
      join(*pipe.join);
      out_.erase(at, 1);  // join() opens with a space
      return;
    }
    case PipeKind::SetOperation:
      // Each query of a pipe set operation is parenthesized and separated by commas: |> UNION ALL
      // (q1), (q2).
      set_operator(pipe.set_op, pipe.set_quantifier, pipe.set_form);
      put(' ');
      for (size_t i = 0; i < pipe.queries.size(); ++i) {
        if (i) put(", ");
        put('(');
        query(*pipe.queries[i]);
        put(')');
      }
      return;
    case PipeKind::Call:
      put("CALL ");
      expr(*pipe.expr);
      if (pipe.alias) {
        put(" AS ");
        ident(*pipe.alias);
      }
      return;
    case PipeKind::Distinct: return put("DISTINCT");
    case PipeKind::Pivot:
    case PipeKind::Unpivot: {
      size_t at = out_.size();
      table_factor(*pipe.factor);
      out_.erase(at, 1);  // a source-less PIVOT opens with a space
      return;
    }
    case PipeKind::TableSample: {
      size_t at = out_.size();
      sample(*pipe.sample);
      // As in the join and pivot cases, the first character written is dropped so the operator
      // follows " |> " directly.
      out_.erase(at, 1);
      return;
    }
  }
}

// Produces forms such as LEFT OUTER UNION ALL BY NAME or UNION STRICT CORRESPONDING BY (a, b);
// STRICT appears only together with CORRESPONDING, and a column list takes BY after CORRESPONDING
// and ON otherwise.
void Renderer::set_operator(SetOperator op, SetQuantifier quantifier, const SetOperatorForm& form) {
  put(set_side_text(form.side));
  if (form.outer) put("OUTER ");
  put(set_operator_text(op));
  put(set_quantifier_text(quantifier));
  if (form.corresponding == SetCorresponding::Strict) put(" STRICT");
  if (form.corresponding != SetCorresponding::None) put(" CORRESPONDING");
  if (form.has_columns) {
    put(form.corresponding != SetCorresponding::None ? " BY (" : " ON (");
    idents(form.columns);
    put(')');
  }
}

void Renderer::with(const With& with) {
  put(with.recursive ? "WITH RECURSIVE " : "WITH ");
  size_t expression = 0;
  bool first = true;
  // Writes every named expression whose index is at most the given position, advancing a shared
  // cursor; expressions must be sorted by index, since the loop stops at the first larger one.
  auto expressions_before = [&](size_t index) {
    while (expression < with.expressions.size() && with.expressions[expression]->index <= index) {
      const WithExpr& named = *with.expressions[expression++];
      if (!first) put(", ");
      first = false;
      expr(*named.expr);
      put(" AS ");
      ident(named.name);
    }
  };
  // Interleaves named expressions with the CTEs. With CTEs c0 and c1 and one expression of index
  // 1, position 0 writes nothing before c0 and position 1 writes the expression, giving WITH c0 AS
  // (...), e AS n, c1 AS (...). The final call writes any expressions indexed past the last CTE.
  for (size_t i = 0; i < with.ctes.size(); ++i) {
    expressions_before(i);
    if (!first) put(", ");
    first = false;
    cte(*with.ctes[i]);
  }
  expressions_before(with.ctes.size());
}

void Renderer::cte(const Cte& cte) {
  ident(cte.name);
  column_list(cte.columns);
  put(" AS ");
  // The materialization hint goes between AS and the parenthesized query.
  if (cte.materialization == Materialization::Materialized) put("MATERIALIZED ");
  if (cte.materialization == Materialization::NotMaterialized) put("NOT MATERIALIZED ");
  put('(');
  query(*cte.query);
  put(')');
  if (cte.search) {
    put(cte.search->breadth ? " SEARCH BREADTH FIRST BY " : " SEARCH DEPTH FIRST BY ");
    idents(cte.search->by);
    put(" SET ");
    ident(cte.search->set);
  }
  if (cte.cycle) {
    put(" CYCLE ");
    idents(cte.cycle->columns);
    put(" SET ");
    ident(cte.cycle->set);
    // TO and DEFAULT are written together, so default_value must be set whenever to is.
    if (cte.cycle->to) {
      put(" TO ");
      expr(*cte.cycle->to);
      put(" DEFAULT ");
      expr(*cte.cycle->default_value);
    }
    put(" USING ");
    ident(cte.cycle->using_path);
  }
}

void Renderer::set_expr(const SetExpr& body) {
  switch (body.kind) {
    case SetExprKind::Select:
      return select(static_cast<const Select&>(body));
    case SetExprKind::SetOperation: {
      // Left-deep like operator chains: a loop down the left branches.
      const SetExpr* leftmost = &body;
      // Same left-deep walk as for binary operator chains, but the chain always lives in a vector;
      // chain[0] is the outermost operation, and replaying from the end writes the leftmost
      // operand first.
      std::vector<const SetOperation*> chain;
      while (const auto* operation = as<SetOperation>(leftmost)) {
        chain.push_back(operation);
        leftmost = operation->left;
      }
      set_expr(*leftmost);
      for (size_t i = chain.size(); i-- > 0;) {
        put(' ');
        set_operator(chain[i]->op, chain[i]->quantifier, chain[i]->form);
        put(' ');
        set_expr(*chain[i]->right);
      }
      return;
    }
    case SetExprKind::Parenthesized: {
      const auto& parenthesized = static_cast<const ParenthesizedQuery&>(body);
      put('(');
      query(*parenthesized.query);
      put(')');
      // The alias follows the closing parenthesis: (SELECT ...) AS t.
      if (parenthesized.alias) {
        put(" AS ");
        ident(*parenthesized.alias);
      }
      return;
    }
    case SetExprKind::PivotStatement: {
      const auto& pivot = static_cast<const PivotStatement&>(body);
      put(pivot.unpivot ? "UNPIVOT " : "PIVOT ");
      table_factor(*pivot.source);
      if (!pivot.on.empty()) {
        put(" ON ");
        exprs(pivot.on);
      }
      if (!pivot.using_values.empty()) {
        put(" USING ");
        aliased_list(pivot.using_values);
      }
      if (!pivot.group_by.empty()) {
        put(" GROUP BY ");
        exprs(pivot.group_by);
      }
      // Only UNPIVOT writes its INTO NAME ... VALUE ... columns.
      if (pivot.unpivot) {
        put(" INTO NAME ");
        ident(pivot.name_column);
        put(" VALUE ");
        idents(pivot.value_columns);
      }
      return;
    }
    case SetExprKind::Dml: return dml(static_cast<const Dml&>(body));
    case SetExprKind::Values: {
      const auto& values = static_cast<const Values&>(body);
      put("VALUES ");
      for (size_t i = 0; i < values.rows.size(); ++i) {
        if (i) put(", ");
        put('(');
        exprs(values.rows[i]->items);
        put(')');
      }
      return table_alias(values.alias);
    }
  }
}

// Writes the stored statement words, the target and its columns, then each clause in a fixed
// order; every optional clause opens with its own space.
void Renderer::dml(const Dml& dml) {
  put(dml.words);
  put(' ');
  table_factor(*dml.target);
  column_list(dml.columns);
  auto items = [&](std::string_view word, List<SelectItem> list) {
    if (list.empty()) return;
    put(word);
    for (size_t i = 0; i < list.size(); ++i) {
      put(i ? ", " : " ");
      select_item(*list[i]);
    }
  };
  if (!dml.assignments.empty()) {
    put(" SET ");
    exprs(dml.assignments);
  }
  items(" OUTPUT", dml.output);
  if (dml.output_into) into(*dml.output_into);
  if (dml.default_values) put(" DEFAULT VALUES");
  if (dml.source) {
    put(' ');
    query(*dml.source);
  }
  if (!dml.from.empty()) {
    put(dml.from_using ? " USING " : " FROM ");
    for (size_t i = 0; i < dml.from.size(); ++i) {
      if (i) put(", ");
      table_with_joins(*dml.from[i]);
    }
  }
  if (dml.where) {
    put(" WHERE ");
    expr(*dml.where);
  }
  // The conflict words and action are stored text written as is; the column list, assignments and
  // WHERE are rendered from the tree.
  if (dml.conflict) {
    const OnConflict& conflict = *dml.conflict;
    put(' ');
    put(conflict.words);
    column_list(conflict.columns);
    if (!conflict.action.empty()) {
      put(' ');
      put(conflict.action);
    }
    if (!conflict.assignments.empty()) {
      put(' ');
      exprs(conflict.assignments);
    }
    if (conflict.where) {
      put(" WHERE ");
      expr(*conflict.where);
    }
  }
  items(" RETURNING", dml.returning);
}

void Renderer::select(const Select& select) {
  // FROM-first form: FROM t, followed by SELECT only when the select has something of its own to
  // write, so a query of just FROM t stays that way.
  if (select.from_first) {
    from(select);
    if (!select.items.empty() || select.quantifier != SelectQuantifier::None || select.top || !select.modifiers.empty() ||
        select.select_as != SelectAs::None) {
      put(' ');
      select_head(select);
      select_items(select);
    }
  } else {
    select_head(select);
    select_items(select);
    if (select.into) into(*select.into);
    if (!select.from.empty()) {
      put(' ');
      from(select);
    }
  }
  if (select.prewhere) {
    put(" PREWHERE ");
    expr(*select.prewhere);
  }
  if (select.where) {
    put(" WHERE ");
    expr(*select.where);
  }
  auto start_with = [&] {
    put(" START WITH ");
    expr(*select.start_with);
  };
  // START WITH goes before or after CONNECT BY as recorded, so either source order keeps its form.
  if (select.start_with && select.start_with_first) start_with();
  if (select.connect_by) {
    put(select.connect_by_nocycle ? " CONNECT BY NOCYCLE " : " CONNECT BY ");
    expr(*select.connect_by);
  }
  if (select.start_with && !select.start_with_first) start_with();
  if (select.group_by) {
    put(' ');
    group_by(*select.group_by);
  }
  if (select.having) {
    put(" HAVING ");
    expr(*select.having);
  }
  if (!select.windows.empty()) {
    put(" WINDOW ");
    for (size_t i = 0; i < select.windows.size(); ++i) {
      const NamedWindow& window = *select.windows[i];
      if (i) put(", ");
      ident(window.name);
      put(" AS ");
      // A named window is either defined inline or refers to another window by name.
      if (window.definition) {
        window_spec(*window.definition);
      } else {
        ident(*window.reference);
      }
    }
  }
  if (select.qualify) {
    put(" QUALIFY ");
    expr(*select.qualify);
  }
}

void Renderer::into(const SelectInto& into) {
  put(" INTO ");
  if (!into.words.empty()) {
    put(into.words);
    put(' ');
  }
  exprs(into.targets);
  if (!into.options.empty()) {
    put(' ');
    put(into.options);
  }
}

void Renderer::select_head(const Select& select) {
  put("SELECT");
  switch (select.quantifier) {
    case SelectQuantifier::None: break;
    case SelectQuantifier::All: put(" ALL"); break;
    case SelectQuantifier::Distinct: put(" DISTINCT"); break;
    case SelectQuantifier::DistinctOn:
      put(" DISTINCT ON (");
      exprs(select.distinct_on);
      put(')');
      break;
    case SelectQuantifier::DistinctRow: put(" DISTINCTROW"); break;
  }
  if (!select.modifiers.empty()) {
    put(' ');
    put(select.modifiers);
  }
  // TOP keeps its parentheses as written: TOP (10) PERCENT or TOP 10.
  if (select.top) {
    put(" TOP ");
    if (select.top->parenthesized) put('(');
    expr(*select.top->quantity);
    if (select.top->parenthesized) put(')');
    if (select.top->percent) put(" PERCENT");
    if (select.top->with_ties) put(" WITH TIES");
  }
  if (select.select_as == SelectAs::Struct) put(" AS STRUCT");
  if (select.select_as == SelectAs::Value) put(" AS VALUE");
}

void Renderer::select_items(const Select& select) {
  // A TRANSFORM replaces the item list entirely.
  if (select.transform) return transform(*select.transform);
  for (size_t i = 0; i < select.items.size(); ++i) {
    // The first item opens with a space after SELECT and the rest with commas.
    put(i ? ", " : " ");
    select_item(*select.items[i]);
  }
}

void Renderer::transform(const Transform& transform) {
  put(" TRANSFORM (");
  exprs(transform.inputs);
  put(')');
  auto format = [&](std::string_view text) {
    if (text.empty()) return;
    put(' ');
    put(text);
  };
  format(transform.input_format);
  put(" USING ");
  expr(*transform.script);
  // The AS column list is parenthesized or bare, as recorded.
  if (transform.has_columns) {
    put(transform.columns_parenthesized ? " AS (" : " AS ");
    column_defs(transform.columns);
    if (transform.columns_parenthesized) put(')');
  }
  format(transform.output_format);
}

void Renderer::from(const Select& select) {
  put("FROM ");
  for (size_t i = 0; i < select.from.size(); ++i) {
    if (i) put(", ");
    table_with_joins(*select.from[i]);
  }
  // Lateral views follow all the FROM tables.
  lateral_views(select.lateral_views);
}

void Renderer::group_by(const GroupBy& group_by) {
  put("GROUP BY ");
  // GROUP BY ALL replaces the item list, and the WITH modifiers follow either form.
  if (group_by.all) {
    put("ALL");
  } else {
    exprs(group_by.items);
  }
  if (group_by.with_rollup) put(" WITH ROLLUP");
  if (group_by.with_cube) put(" WITH CUBE");
  if (group_by.with_totals) put(" WITH TOTALS");
}

void Renderer::aliased(const AliasedExpr& item) {
  expr(*item.expr);
  if (item.alias) {
    put(" AS ");
    ident(*item.alias);
  }
}

void Renderer::aliased_list(List<AliasedExpr> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) put(", ");
    aliased(*items[i]);
  }
}

// An Expr item writes its expression, modifiers and optional alias; a QualifiedWildcard writes
// t.*; every other kind writes a bare *. Wildcards never get an alias here.
void Renderer::select_item(const SelectItem& item) {
  if (item.kind == SelectItemKind::Expr) {
    expr(*item.expr);
    star_modifiers(item.modifiers);
    if (item.alias) {
      put(" AS ");
      ident(*item.alias);
    }
    return;
  }
  if (item.kind == SelectItemKind::QualifiedWildcard) {
    object_name(item.qualifier);
    put('.');
  }
  put('*');
  star_modifiers(item.modifiers);
}

}  // namespace sql::detail
