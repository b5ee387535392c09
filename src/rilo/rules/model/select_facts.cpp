/*
 * Builds one summary for each query in the query list whose body is a plain SELECT. Each summary
 * holds the join classification, the comparisons from ON, CASE, WHERE, HAVING and QUALIFY, and the
 * source context they are judged against. Source import names come from the CTE classification,
 * computed once and shared by every SELECT. model_select_facts keeps the vector in the ModelFacts,
 * so later checks reuse it.
 */
#include "rilo/rules/model/select_facts.h"

#include <string>

#include "rilo/rules/model/facts.h"
#include "rilo/rules/model/query_facts.h"
#include "rilo/rules/model/static_values.h"

namespace rilo {
namespace {

bool takes_constraint(sql::JoinKind kind) {
  // These join kinds never carry a constraint.
  return kind != sql::JoinKind::Cross && kind != sql::JoinKind::CrossApply && kind != sql::JoinKind::OuterApply;
}

// ON conditions of joins that take one, CASE conditions of the SELECT list, then WHERE,
// HAVING and QUALIFY.
void add_comparisons(const sql::Select& select, SelectFacts& facts) {
  for (const sql::TableWithJoins* item : select.from) {
    for (const sql::Join* join : item->joins) {
      // USING and NATURAL joins contribute no comparisons; only an ON with an expression does.
      if (takes_constraint(join->kind) && join->constraint == sql::JoinConstraint::On &&
          join->on != nullptr) {
        collect_comparisons(*join->on, facts.comparisons, facts.comparison_terms);
      }
    }
  }
  for (const sql::SelectItem* item : select.items) {
    if (item->kind == sql::SelectItemKind::Expr) {
      collect_case_comparisons(*item->expr, facts.comparisons, facts.comparison_terms);
    }
  }
  // Comparisons are appended in clause order: ON, then CASE, then WHERE, HAVING and QUALIFY.
  for (const sql::Expr* clause : {select.where, select.having, select.qualify}) {
    if (clause != nullptr) collect_comparisons(*clause, facts.comparisons, facts.comparison_terms);
  }
}

SelectFacts facts_of(const sql::Select& select, std::span<const std::string> source_imports) {
  SelectFacts facts;
  facts.position = select.position;
  facts.from_count = select.from.size();
  for (const sql::TableWithJoins* item : select.from) {
    for (const sql::Join* join : item->joins) facts.joins.push_back(join_fact(*join));
  }
  add_comparisons(select, facts);
  facts.sources = select_source_context(select, source_imports);
  return facts;
}

}  // namespace

JoinFact join_fact(const sql::Join& join) {
  if (join.kind == sql::JoinKind::Cross) return JoinFact::Cross;
  // CROSS APPLY and OUTER APPLY map to Constrained before the constraint is read.
  if (!takes_constraint(join.kind)) return JoinFact::Constrained;
  switch (join.constraint) {
    case sql::JoinConstraint::None: return JoinFact::Unconstrained;
    case sql::JoinConstraint::On:
      // Only an ON known statically true, such as ON 1 = 1, is ConstantTrue; false or unknown
      // counts as Constrained.
      return join.on != nullptr && static_boolean(*join.on) == Truth::True
                 ? JoinFact::ConstantTrue
                 : JoinFact::Constrained;
    case sql::JoinConstraint::Using:
    case sql::JoinConstraint::Natural: return JoinFact::Constrained;
  }
  // Reached only for a constraint value outside the enumerators.
  return JoinFact::Constrained;
}

std::vector<SelectFacts> select_facts(const ModelFacts& facts) {
  const std::vector<std::string> source_imports = source_import_names(facts.classification().ctes);
  std::vector<SelectFacts> selects;
  for (const sql::Query* query : facts.queries) {
    // Queries whose body is not a plain SELECT get no entry.
    if (const sql::Select* select = root_select(*query)) {
      selects.push_back(facts_of(*select, source_imports));
    }
  }
  return selects;
}

const std::vector<SelectFacts>& model_select_facts(const ModelFacts& facts) {
  // The cache is assigned through a const reference, so the field must be mutable; only the first
  // call builds it.
  if (!facts.select_facts_cache) facts.select_facts_cache = select_facts(facts);
  return *facts.select_facts_cache;
}

}  // namespace rilo
