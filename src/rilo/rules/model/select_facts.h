// One summary per plain SELECT of the query list: where it starts, how it joins, and the
// comparisons inside it. The join checks and the enum and numeric comparison checks
// read these; they are built once per model, by the first check that asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rilo/rules/model/comparisons.h"
#include "sql/ast.h"
#include "sql/position.h"

namespace rilo {

struct ModelFacts;

enum class JoinFact : uint8_t {
  Cross,          // CROSS JOIN
  Unconstrained,  // a join kind that takes a constraint, without ON, USING or NATURAL
  ConstantTrue,   // such a join whose ON holds for every row: ON TRUE, ON 1 = 1
  Constrained,    // any other ON, USING, NATURAL, CROSS APPLY, OUTER APPLY
};

struct SelectFacts {
  sql::Position position;  // the SELECT keyword
  size_t from_count = 0;   // comma-separated FROM items
  // FROM items in order, and within each item its joins in order.
  std::vector<JoinFact> joins;
  std::vector<ComparisonFact> comparisons;
  // The literals and names the comparisons hold, shared by nested ones.
  ComparisonTerms comparison_terms;
  // The source relations the comparisons are judged against.
  SourceContext sources;
};

JoinFact join_fact(const sql::Join& join);

// One per query of the model's query list that has a root SELECT, in list order.
std::vector<SelectFacts> select_facts(const ModelFacts& facts);

// The model's select facts, built by the first call and kept with the facts.
const std::vector<SelectFacts>& model_select_facts(const ModelFacts& facts);

}  // namespace rilo
