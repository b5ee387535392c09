// FROM items: one method per kind.
#include "sql/join_words.h"
#include "sql/render/renderer.h"

namespace sql::detail {

// Renders the first relation, then each join in order. Each join writes its own leading space, so
// the result reads like "a JOIN b ON x = y".
void Renderer::table_with_joins(const TableWithJoins& item) {
  table_factor(*item.relation);
  for (const Join* each : item.joins) join(*each);
}

// The word helper skips empty texts and adds a trailing space after the rest, so a missing
// locality, kind, strictness or hint leaves no double space. The order is locality, NATURAL, ASOF,
// kind, then (for most kinds) OUTER, strictness, ARRAY, hint and JOIN. For example, a kind whose
// text is "LEFT" with outer set gives " LEFT OUTER JOIN ".
void Renderer::join(const Join& join) {
  put(' ');
  auto word = [&](std::string_view text) {
    if (text.empty()) return;
    put(text);
    put(' ');
  };
  word(join_locality_text(join.locality));
  if (join.constraint == JoinConstraint::Natural) put("NATURAL ");
  // ASOF leads the kind, as every dialect with both takes it (ASOF LEFT JOIN); the
  // others follow it (LEFT SEMI JOIN, LEFT ANY JOIN).
  if (join.asof) put("ASOF ");
  word(join_kind_text(join.kind));
  // Straight, CrossApply and OuterApply write only their kind's text: no OUTER, strictness, ARRAY,
  // hint or JOIN word follows.
  switch (join.kind) {
    case JoinKind::Straight: case JoinKind::CrossApply: case JoinKind::OuterApply: break;
    default:
      if (join.outer) put("OUTER ");
      word(join_strictness_text(join.strictness));
      if (join.array) put("ARRAY ");
      word(join.hint);
      put("JOIN ");
  }
  table_factor(*join.relation);
  // MATCH_CONDITION goes between the relation and the ON or USING constraint.
  if (join.match_condition) {
    put(" MATCH_CONDITION (");
    expr(*join.match_condition);
    put(')');
  }
  // With an On constraint, join.on must be set, since it is dereferenced. A Natural constraint
  // writes nothing here because NATURAL was already written before the kind.
  if (join.constraint == JoinConstraint::On) {
    put(" ON ");
    expr(*join.on);
  } else if (join.constraint == JoinConstraint::Using) {
    put(join.using_parenthesized ? " USING (" : " USING ");
    idents(join.using_columns);
    if (join.using_parenthesized) put(')');
  }
}

// A null alias writes nothing. Otherwise " AS" is always written, but the name only when it is
// non-empty or quoted, so an empty unquoted name with column definitions gives " AS (...)".
void Renderer::table_alias(const TableAlias* alias) {
  if (!alias) return;
  put(" AS");
  if (!alias->name.value.empty() || alias->name.quote != QuoteStyle::None) {
    put(' ');
    ident(alias->name);
  }
  column_list(alias->columns);
  if (!alias->column_defs.empty()) {
    put(" (");
    column_defs(alias->column_defs);
    put(')');
  }
}

// factor(Table) calls this twice, with after_alias false before the alias and true after it, so
// each clause is written in exactly one of the two passes. Each clause writes its words, then any
// parenthesized arguments, then any parenthesized column definitions, then a value, then a second
// expression introduced by upper_word.
void Renderer::table_clauses(List<TableClause> clauses, bool after_alias) {
  for (const TableClause* clause : clauses) {
    if (clause->after_alias != after_alias) continue;
    put(' ');
    put(clause->words);
    if (clause->has_args) {
      put(" (");
      function_args(clause->args);
      put(')');
    }
    if (clause->has_columns) {
      put(" (");
      column_defs(clause->columns);
      put(')');
    }
    if (clause->value) {
      put(' ');
      expr(*clause->value);
    }
    if (clause->upper) {
      put(' ');
      put(clause->upper_word);
      put(' ');
      expr(*clause->upper);
    }
  }
}

// Writes the sampling keyword for the syntax, then the method name before the quantity unless
// method_after is set. For example, Tablesample with method BERNOULLI, quantity 10, Percent,
// parenthesized and a Repeatable seed of 42 gives " TABLESAMPLE BERNOULLI (10 PERCENT) REPEATABLE
// (42)".
void Renderer::sample(const TableSample& sample) {
  switch (sample.syntax) {
    case SampleSyntax::Tablesample: put(" TABLESAMPLE "); break;
    case SampleSyntax::Sample: put(" SAMPLE "); break;
    case SampleSyntax::UsingSample: put(" USING SAMPLE "); break;
  }
  if (!sample.method.empty() && !sample.method_after) {
    put(sample.method);
    put(' ');
  }
  if (sample.parenthesized) put('(');
  // The bucket form ends here, after its closing parenthesis. It skips the unit, offset, method
  // and seed.
  if (sample.bucket) {
    put("BUCKET ");
    expr(*sample.quantity);
    put(" OUT OF ");
    expr(*sample.bucket_total);
    if (sample.bucket_on) {
      put(" ON ");
      expr(*sample.bucket_on);
    }
    put(')');
    return;
  }
  expr(*sample.quantity);
  switch (sample.unit) {
    case SampleUnit::None: break;
    case SampleUnit::Percent: put(" PERCENT"); break;
    // PercentSign is glued to the quantity ("10%"), while the other units are preceded by a space.
    case SampleUnit::PercentSign: put('%'); break;
    case SampleUnit::Rows: put(" ROWS"); break;
  }
  if (sample.parenthesized) put(')');
  if (sample.offset) {
    put(" OFFSET ");
    expr(*sample.offset);
  }
  // With method_after, the method and the optional seed share one parenthesized list after the
  // quantity and offset. The early return keeps the SEED or REPEATABLE form from being written as
  // well.
  if (sample.method_after) {
    put(" (");
    put(sample.method);
    if (sample.seed) {
      put(", ");
      expr(*sample.seed);
    }
    put(')');
    return;
  }
  if (sample.seed) {
    put(sample.seed_syntax == SeedSyntax::Seed ? " SEED (" : " REPEATABLE (");
    expr(*sample.seed);
    put(')');
  }
}

// The parentheses are written only when has_args is set, which keeps "f()" apart from a bare name
// even when there are no arguments. call_clauses is told whether any argument precedes the
// clauses. FINAL is written exactly once: before the alias when there is none, after it otherwise.
void Renderer::factor(const Table& table) {
  if (table.lateral) put("LATERAL ");
  object_name(table.name);
  if (table.has_args) {
    put('(');
    function_args(table.args);
    call_clauses(table.args.empty(), table.arg_clauses);
    put(')');
  }
  if (table.with_ordinality) put(" WITH ORDINALITY");
  table_clauses(table.clauses, false);
  if (table.final && !table.alias) put(" FINAL");
  if (table.sample && table.sample->before_alias) sample(*table.sample);
  table_alias(table.alias);
  table_clauses(table.clauses, true);
  if (table.final && table.alias) put(" FINAL");
  if (table.sample && !table.sample->before_alias) sample(*table.sample);
  with_offset(table.with_offset, table.offset_alias);
}

// Writes nothing when the flag is false. The alias is optional, and it is written with AS.
void Renderer::with_offset(bool with_offset, const Ident* alias) {
  if (!with_offset) return;
  put(" WITH OFFSET");
  if (alias) {
    put(" AS ");
    ident(*alias);
  }
}

// A derived table is its subquery in parentheses. Its sample goes before or after the alias
// according to before_alias.
void Renderer::factor(const Derived& derived) {
  if (derived.lateral) put("LATERAL ");
  put('(');
  query(*derived.subquery);
  put(')');
  if (derived.sample && derived.sample->before_alias) sample(*derived.sample);
  table_alias(derived.alias);
  if (derived.sample && !derived.sample->before_alias) sample(*derived.sample);
}

// The items are comma-separated, and the lateral views go inside the closing parenthesis, with the
// alias outside it.
void Renderer::factor(const NestedJoin& nested) {
  put('(');
  for (size_t i = 0; i < nested.items.size(); ++i) {
    if (i) put(", ");
    table_with_joins(*nested.items[i]);
  }
  lateral_views(nested.lateral_views);
  put(')');
  table_alias(nested.alias);
}

// Each view starts with a space. The table alias follows the function without AS, and the column
// names come after AS.
void Renderer::lateral_views(List<LateralView> views) {
  for (const LateralView* view : views) {
    put(view->outer ? " LATERAL VIEW OUTER " : " LATERAL VIEW ");
    expr(*view->function);
    if (view->table_alias) {
      put(' ');
      ident(*view->table_alias);
    }
    if (!view->columns.empty()) {
      put(" AS ");
      idents(view->columns);
    }
  }
}

// All the arrays go inside a single UNNEST(...). Ordinality and offset sit on either side of the
// alias.
void Renderer::factor(const Unnest& unnest) {
  if (unnest.lateral) put("LATERAL ");
  put("UNNEST(");
  exprs(unnest.arrays);
  put(')');
  if (unnest.with_ordinality) put(" WITH ORDINALITY");
  table_alias(unnest.alias);
  with_offset(unnest.with_offset, unnest.offset_alias);
}

// The source is optional; without it the output starts with " PIVOT". The IN list takes the first
// form that applies: ANY with an optional ORDER BY, then a subquery, then the value list. DEFAULT
// ON NULL goes inside the outer parentheses.
void Renderer::factor(const Pivot& pivot) {
  if (pivot.source) table_factor(*pivot.source);
  put(" PIVOT (");
  aliased_list(pivot.aggregates);
  put(" FOR ");
  expr(*pivot.column);
  put(" IN (");
  if (pivot.any) {
    put("ANY");
    if (pivot.any_order_by) {
      put(' ');
      order_by(*pivot.any_order_by);
    }
  } else if (pivot.values_query) {
    query(*pivot.values_query);
  } else {
    aliased_list(pivot.values);
  }
  put(')');
  if (pivot.default_on_null) {
    put(" DEFAULT ON NULL (");
    expr(*pivot.default_on_null);
    put(')');
  }
  put(')');
  table_alias(pivot.alias);
}

// Any nulls setting other than Include or Exclude writes nothing. value_parenthesized wraps the
// value columns in their own parentheses inside the outer one.
void Renderer::factor(const Unpivot& unpivot) {
  if (unpivot.source) table_factor(*unpivot.source);
  put(" UNPIVOT ");
  if (unpivot.nulls == UnpivotNulls::Include) put("INCLUDE NULLS ");
  if (unpivot.nulls == UnpivotNulls::Exclude) put("EXCLUDE NULLS ");
  put('(');
  if (unpivot.value_parenthesized) put('(');
  idents(unpivot.value_columns);
  if (unpivot.value_parenthesized) put(')');
  put(" FOR ");
  ident(unpivot.name_column);
  put(" IN (");
  aliased_list(unpivot.columns);
  put("))");
  table_alias(unpivot.alias);
}

// Writes only the aliased list; no keyword is written here.
void Renderer::factor(const ArrayJoinItems& items) { aliased_list(items.items); }

void Renderer::factor(const TableFunction& function) {
  if (function.lateral) put("LATERAL ");
  expr(*function.call);
  table_alias(function.alias);
}

// separate puts a space before every part but the first, so the parts inside the parentheses are
// single-spaced. PATTERN is always written. The pattern, subset, rows_per_match and after_match
// are copied as raw text, and empty words are skipped.
void Renderer::factor(const MatchRecognize& match) {
  table_factor(*match.source);
  put(" MATCH_RECOGNIZE (");
  bool space = false;
  auto separate = [&] {
    if (space) put(' ');
    space = true;
  };
  if (!match.partition_by.empty()) {
    separate();
    put("PARTITION BY ");
    exprs(match.partition_by);
  }
  if (match.order_by) {
    separate();
    order_by(*match.order_by);
  }
  if (!match.measures.empty()) {
    separate();
    put("MEASURES ");
    aliased_list(match.measures);
  }
  for (std::string_view words : {match.rows_per_match, match.after_match}) {
    if (words.empty()) continue;
    separate();
    put(words);
  }
  separate();
  put("PATTERN (");
  put(match.pattern);
  put(')');
  if (!match.subset.empty()) {
    put(" SUBSET ");
    put(match.subset);
  }
  if (!match.defines.empty()) {
    put(" DEFINE ");
    // Each definition is written as "alias AS condition", separated by commas.
    for (size_t i = 0; i < match.defines.size(); ++i) {
      if (i) put(", ");
      ident(*match.defines[i]->alias);
      put(" AS ");
      expr(*match.defines[i]->expr);
    }
  }
  put(')');
  table_alias(match.alias);
}

}  // namespace sql::detail
