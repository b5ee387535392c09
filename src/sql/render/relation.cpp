// FROM items.
#include "sql/render/renderer.h"

namespace sql::detail {

namespace {

std::string_view join_text(JoinOperator op) {
  switch (op) {
    case JoinOperator::Join: return "JOIN ";
    case JoinOperator::Inner: return "INNER JOIN ";
    case JoinOperator::Left: return "LEFT JOIN ";
    case JoinOperator::LeftOuter: return "LEFT OUTER JOIN ";
    case JoinOperator::Right: return "RIGHT JOIN ";
    case JoinOperator::RightOuter: return "RIGHT OUTER JOIN ";
    case JoinOperator::Full: return "FULL JOIN ";
    case JoinOperator::FullOuter: return "FULL OUTER JOIN ";
    case JoinOperator::Cross: return "CROSS JOIN ";
    case JoinOperator::Semi: return "SEMI JOIN ";
    case JoinOperator::Anti: return "ANTI JOIN ";
    case JoinOperator::LeftSemi: return "LEFT SEMI JOIN ";
    case JoinOperator::RightSemi: return "RIGHT SEMI JOIN ";
    case JoinOperator::LeftAnti: return "LEFT ANTI JOIN ";
    case JoinOperator::RightAnti: return "RIGHT ANTI JOIN ";
    case JoinOperator::Asof: return "ASOF JOIN ";
    case JoinOperator::AsofLeft: return "ASOF LEFT JOIN ";
    case JoinOperator::Positional: return "POSITIONAL JOIN ";
    case JoinOperator::StraightJoin: return "STRAIGHT_JOIN ";
    case JoinOperator::CrossApply: return "CROSS APPLY ";
    case JoinOperator::OuterApply: return "OUTER APPLY ";
  }
  return "JOIN ";
}

}  // namespace

void Renderer::table_with_joins(const TableWithJoins& item) {
  table_factor(*item.relation);
  for (const Join* each : item.joins) join(*each);
}

void Renderer::join(const Join& join) {
  put(join.constraint == JoinConstraint::Natural ? " NATURAL " : " ");
  put(join_text(join.op));
  table_factor(*join.relation);
  if (join.constraint == JoinConstraint::On) {
    put(" ON ");
    expr(*join.on);
  } else if (join.constraint == JoinConstraint::Using) {
    put(" USING (");
    idents(join.using_columns);
    put(')');
  }
}

void Renderer::table_alias(const TableAlias* alias) {
  if (!alias) return;
  put(" AS ");
  ident(alias->name);
  if (!alias->columns.empty()) {
    put(" (");
    idents(alias->columns);
    put(')');
  }
}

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
  expr(*sample.quantity);
  switch (sample.unit) {
    case SampleUnit::None: break;
    case SampleUnit::Percent: put(" PERCENT"); break;
    case SampleUnit::PercentSign: put('%'); break;
    case SampleUnit::Rows: put(" ROWS"); break;
  }
  if (sample.parenthesized) put(')');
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

void Renderer::table_factor(const TableFactor& relation) {
  switch (relation.kind) {
    case TableFactorKind::Table: {
      const auto& table = static_cast<const Table&>(relation);
      if (table.lateral) put("LATERAL ");
      object_name(table.name);
      if (table.has_args) {
        put('(');
        for (size_t i = 0; i < table.args.size(); ++i) {
          if (i) put(", ");
          function_arg(*table.args[i]);
        }
        put(')');
      }
      if (table.with_ordinality) put(" WITH ORDINALITY");
      if (table.sample && table.sample->before_alias) sample(*table.sample);
      table_alias(table.alias);
      if (table.sample && !table.sample->before_alias) sample(*table.sample);
      return;
    }
    case TableFactorKind::Derived: {
      const auto& derived = static_cast<const Derived&>(relation);
      if (derived.lateral) put("LATERAL ");
      put('(');
      query(*derived.subquery);
      put(')');
      if (derived.sample && derived.sample->before_alias) sample(*derived.sample);
      table_alias(derived.alias);
      if (derived.sample && !derived.sample->before_alias) sample(*derived.sample);
      return;
    }
    case TableFactorKind::NestedJoin: {
      const auto& nested = static_cast<const NestedJoin&>(relation);
      put('(');
      table_with_joins(*nested.inner);
      put(')');
      return table_alias(nested.alias);
    }
    case TableFactorKind::Unnest: {
      const auto& unnest = static_cast<const Unnest&>(relation);
      if (unnest.lateral) put("LATERAL ");
      put("UNNEST(");
      exprs(unnest.arrays);
      put(')');
      if (unnest.with_ordinality) put(" WITH ORDINALITY");
      table_alias(unnest.alias);
      if (unnest.with_offset) {
        put(" WITH OFFSET");
        if (unnest.offset_alias) {
          put(" AS ");
          ident(*unnest.offset_alias);
        }
      }
      return;
    }
    case TableFactorKind::Pivot: {
      const auto& pivot = static_cast<const Pivot&>(relation);
      table_factor(*pivot.source);
      put(" PIVOT (");
      for (size_t i = 0; i < pivot.aggregates.size(); ++i) {
        if (i) put(", ");
        aliased(*pivot.aggregates[i]);
      }
      put(" FOR ");
      expr(*pivot.column);
      put(" IN (");
      if (pivot.any) {
        put("ANY");
      } else if (pivot.values_query) {
        query(*pivot.values_query);
      } else {
        for (size_t i = 0; i < pivot.values.size(); ++i) {
          if (i) put(", ");
          aliased(*pivot.values[i]);
        }
      }
      put("))");
      return table_alias(pivot.alias);
    }
    case TableFactorKind::Unpivot: {
      const auto& unpivot = static_cast<const Unpivot&>(relation);
      table_factor(*unpivot.source);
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
      for (size_t i = 0; i < unpivot.columns.size(); ++i) {
        if (i) put(", ");
        aliased(*unpivot.columns[i]);
      }
      put("))");
      return table_alias(unpivot.alias);
    }
  }
}

}  // namespace sql::detail
