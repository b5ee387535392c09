// Queries, set expressions and SELECT.
#include "sql/render/renderer.h"

namespace sql::detail {

namespace {

std::string_view set_operator_text(SetOperator op) {
  switch (op) {
    case SetOperator::Union: return " UNION";
    case SetOperator::Except: return " EXCEPT";
    case SetOperator::Intersect: return " INTERSECT";
    case SetOperator::Minus: return " MINUS";
  }
  return " UNION";
}

std::string_view set_quantifier_text(SetQuantifier quantifier) {
  switch (quantifier) {
    case SetQuantifier::None: return " ";
    case SetQuantifier::All: return " ALL ";
    case SetQuantifier::Distinct: return " DISTINCT ";
    case SetQuantifier::ByName: return " BY NAME ";
    case SetQuantifier::AllByName: return " ALL BY NAME ";
    case SetQuantifier::DistinctByName: return " DISTINCT BY NAME ";
  }
  return " ";
}

std::string_view star_modifier_text(StarModifierKind kind) {
  switch (kind) {
    case StarModifierKind::Exclude: return " EXCLUDE ";
    case StarModifierKind::Except: return " EXCEPT ";
    case StarModifierKind::Replace: return " REPLACE ";
    case StarModifierKind::Rename: return " RENAME ";
  }
  return " EXCLUDE ";
}

}  // namespace

void Renderer::query(const Query& query) {
  if (query.with) {
    with(*query.with);
    put(' ');
  }
  set_expr(*query.body);
  if (query.order_by) {
    put(' ');
    order_by(*query.order_by);
  }
  if (query.limit_all) put(" LIMIT ALL");
  if (query.limit) {
    put(" LIMIT ");
    expr(*query.limit);
  }
  if (query.offset) {
    put(" OFFSET ");
    expr(*query.offset);
    if (query.offset_rows == OffsetRows::Row) put(" ROW");
    if (query.offset_rows == OffsetRows::Rows) put(" ROWS");
  }
  if (query.fetch) {
    const Fetch& fetch = *query.fetch;
    put(fetch.next ? " FETCH NEXT " : " FETCH FIRST ");
    if (fetch.quantity) {
      expr(*fetch.quantity);
      put(fetch.percent ? " PERCENT " : " ");
    }
    put(fetch.row ? "ROW" : "ROWS");
    put(fetch.with_ties ? " WITH TIES" : " ONLY");
  }
}

void Renderer::with(const With& with) {
  put(with.recursive ? "WITH RECURSIVE " : "WITH ");
  for (size_t i = 0; i < with.ctes.size(); ++i) {
    const Cte& cte = *with.ctes[i];
    if (i) put(", ");
    ident(cte.name);
    if (!cte.columns.empty()) {
      put(" (");
      idents(cte.columns);
      put(')');
    }
    put(" AS ");
    if (cte.materialization == Materialization::Materialized) put("MATERIALIZED ");
    if (cte.materialization == Materialization::NotMaterialized) put("NOT MATERIALIZED ");
    put('(');
    query(*cte.query);
    put(')');
  }
}

void Renderer::set_expr(const SetExpr& body) {
  switch (body.kind) {
    case SetExprKind::Select:
      return select(static_cast<const Select&>(body));
    case SetExprKind::SetOperation: {
      const auto& operation = static_cast<const SetOperation&>(body);
      set_expr(*operation.left);
      put(set_operator_text(operation.op));
      put(set_quantifier_text(operation.quantifier));
      return set_expr(*operation.right);
    }
    case SetExprKind::Parenthesized:
      put('(');
      query(*static_cast<const ParenthesizedQuery&>(body).query);
      return put(')');
    case SetExprKind::Values: {
      const auto& values = static_cast<const Values&>(body);
      put("VALUES ");
      for (size_t i = 0; i < values.rows.size(); ++i) {
        if (i) put(", ");
        put('(');
        exprs(values.rows[i]->items);
        put(')');
      }
      return;
    }
  }
}

void Renderer::select(const Select& select) {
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
  }
  for (size_t i = 0; i < select.items.size(); ++i) {
    put(i ? ", " : " ");
    select_item(*select.items[i]);
  }
  if (!select.from.empty()) {
    put(" FROM ");
    for (size_t i = 0; i < select.from.size(); ++i) {
      if (i) put(", ");
      table_with_joins(*select.from[i]);
    }
  }
  if (select.where) {
    put(" WHERE ");
    expr(*select.where);
  }
  if (select.group_by) {
    put(" GROUP BY ");
    if (select.group_by->all) {
      put("ALL");
    } else {
      exprs(select.group_by->items);
    }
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

void Renderer::aliased(const AliasedExpr& item) {
  expr(*item.expr);
  if (item.alias) {
    put(" AS ");
    ident(*item.alias);
  }
}

void Renderer::select_item(const SelectItem& item) {
  if (item.kind == SelectItemKind::Expr) {
    expr(*item.expr);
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
  for (const StarModifier* modifier : item.modifiers) {
    put(star_modifier_text(modifier->modifier));
    if (modifier->parenthesized) put('(');
    for (size_t i = 0; i < modifier->items.size(); ++i) {
      if (i) put(", ");
      aliased(*modifier->items[i]);
    }
    if (modifier->parenthesized) put(')');
  }
}

}  // namespace sql::detail
