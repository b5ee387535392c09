#include "rilo/rules/model/select_star.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/pass_error.h"
#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/query_facts.h"

namespace rilo {
namespace {

constexpr std::string_view kMixedStarRemediation =
    "SELECT *, a, b mixes a passthrough star with derived columns. The * exemption permits a "
    "lone SELECT * only. Move a and b into an earlier CTE so they are computed upstream, leaving "
    "the final select a pure SELECT *. If you need those columns in the output, drop the * "
    "exemption and enumerate every column explicitly.";

// The stars of import-shaped top-level CTEs, which only pass their dependency through.
std::vector<sql::Position> exempt_stars(const ModelFacts& facts) {
  std::vector<sql::Position> exempt;
  for (const CteClassification& cte : facts.classification().ctes) {
    if (!cte.import_shape) continue;
    for (const sql::Query* query : all_queries(*cte.cte->query)) {
      const std::vector<sql::Position> stars = star_positions(*query);
      exempt.insert(exempt.end(), stars.begin(), stars.end());
    }
  }
  return exempt;
}

bool is_positional(const sql::SetOperation& operation) {
  if (operation.form.corresponding != sql::SetCorresponding::None) return false;
  switch (operation.quantifier) {
    case sql::SetQuantifier::ByName:
    case sql::SetQuantifier::AllByName:
    case sql::SetQuantifier::DistinctByName:
      return false;
    default:
      return true;
  }
}

bool has_star_item(const sql::Select& select) {
  return std::ranges::any_of(select.items, [](const sql::SelectItem* item) {
    return item->kind != sql::SelectItemKind::Expr;
  });
}

// set_expr_has_star. A chain a UNION b UNION ... is left-deep and may be thousands of
// branches long: its left operands are followed in a loop; the branches recurse, as deep
// as the tree, which the parser bounds.
bool has_star(const sql::SetExpr& branch) {
  const sql::SetExpr* node = &branch;
  while (const auto* operation = sql::as<sql::SetOperation>(node)) {
    if (has_star(*operation->right)) return true;
    node = operation->left;
  }
  if (const auto* parenthesized = sql::as<sql::ParenthesizedQuery>(node)) {
    return std::ranges::any_of(all_queries(*parenthesized->query), [](const sql::Query* query) {
      const sql::Select* select = root_select(*query);
      return select != nullptr && has_star_item(*select);
    });
  }
  if (const auto* select = sql::as<sql::Select>(node)) return has_star_item(*select);
  return false;
}

// positional_set_star: counts the operations below `body` that report. Along a chain the
// left side of each operation holds every branch before it, so whether it has a star is
// carried up the chain instead of asked again.
size_t positional_set_stars(const sql::SetExpr& body) {
  const sql::SetExpr* node = &body;
  while (const auto* parenthesized = sql::as<sql::ParenthesizedQuery>(node)) node = parenthesized->query->body;
  if (node->kind != sql::SetExprKind::SetOperation) return 0;
  std::vector<const sql::SetOperation*> chain;
  const sql::SetExpr* leftmost = node;
  while (const auto* operation = sql::as<sql::SetOperation>(leftmost)) {
    chain.push_back(operation);
    leftmost = operation->left;
  }
  size_t count = positional_set_stars(*leftmost);
  bool star_on_left = has_star(*leftmost);
  for (size_t i = chain.size(); i-- > 0;) {
    const sql::SetOperation& operation = *chain[i];
    const bool star_on_right = has_star(*operation.right);
    if (is_positional(operation) && (star_on_left || star_on_right)) ++count;
    star_on_left = star_on_left || star_on_right;
    count += positional_set_stars(*operation.right);
  }
  return count;
}

}  // namespace

CheckResult check_select_star(const ModelCheckInput& input, const RuleMetadata& rule) {
  const auto& allowance = input.context.star_allowance.paths(input.context.config);
  RETURN_IF_ERROR(allowance);
  const bool allowed = allowance->is_match(input.model.relative_path);
  const std::vector<sql::Position> exempt = exempt_stars(input.facts);
  for (const sql::Query* query : input.facts.queries) {
    const sql::Select* select = root_select(*query);
    if (select == nullptr) continue;
    for (const sql::Position star : star_positions(*select)) {
      if (std::ranges::find(exempt, star) != exempt.end()) continue;
      if (!allowed) {
        input.faults.push(fault(input.model, rule, star));
      } else if (select->items.size() != 1) {
        input.faults.push(custom_fault_impl(input.model, rule, star, std::string(rule.message),
                                            std::string(kMixedStarRemediation)));
      }
    }
  }
  return {};
}

void check_set_operation_star(const ModelCheckInput& input, const RuleMetadata& rule) {
  size_t count = 0;
  for (const sql::Query* query : input.facts.queries) count += positional_set_stars(*query->body);
  // The faults are alike (no position), so their count is all that tells them apart.
  for (size_t i = 0; i < count; ++i) input.faults.push(fault(input.model, rule));
}

}  // namespace rilo
