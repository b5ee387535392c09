/*
 * Parses a model's SQL, requires it to be exactly one query statement, and runs the scheduled
 * checks over facts built from that query. The schedule comes from the context when the evaluation
 * worked it out once; otherwise it is derived here from the selected rules. Faults reach the
 * caller's vector through a FaultCollector. Any faults added by a run that fails are removed, so
 * the caller gets either all of them or none.
 */
#include "rilo/rules/model/evaluate_model.h"

#include <string_view>
#include <utility>

#include "base/pass_error.h"
#include "rilo/records/fault_collector.h"
#include "rilo/rules/model/checks.h"
#include "rilo/rules/model/facts.h"
#include "rilo/rules/model/model_check.h"
#include "sql/parse.h"

namespace rilo {
namespace {

std::string parse_failure(std::string_view relative_path, std::string_view reason) {
  std::string text = "could not parse ";
  text += relative_path;
  text += " for rilo: ";
  text += reason;
  return text;
}

// The one query of the model's SQL; its tree lives in `parsed`.
std::expected<const sql::Query*, std::string> root_query(const Model& model,
                                                        const sql::ParseResult& parsed) {
  const auto statements = parsed.statements();
  // Zero statements and several statements are both rejected.
  if (statements.size() != 1) {
    return std::unexpected(parse_failure(model.relative_path, "expected one statement"));
  }
  const sql::Statement& statement = statements.front();
  // Besides the Query kind, the statement must carry a query tree.
  if (statement.kind != sql::StatementKind::Query || statement.query == nullptr) {
    return std::unexpected(parse_failure(model.relative_path, "expected a query"));
  }
  return statement.query;
}

}  // namespace

std::expected<void, std::string> evaluate_model(const Model& model,
                                                const ModelEvaluationContext& context,
                                                std::vector<Fault>& faults) {
  // Parse errors become text that names the model's path.
  ASSIGN_OR_RETURN(const sql::ParseResult parsed, sql::parse(model.query_sql),
                   [&](const sql::ParseError& error) {
                     return parse_failure(model.relative_path, error.text());
                   });
  // root points into parsed, which lives only until this function returns; the facts and checks
  // below must not keep it.
  ASSIGN_OR_RETURN(const sql::Query* root, root_query(model, parsed));

  // Nothing to run: the facts would go unread.
  std::vector<ScheduledCheck> own_schedule;
  // The local schedule must outlive checks, which may view it.
  if (!context.checks) own_schedule = scheduled_checks(context.selected);
  const std::span<const ScheduledCheck> checks = context.checks.value_or(own_schedule);
  // Returning here skips building facts that no check would read.
  if (checks.empty()) return {};

  const ModelFacts facts = model_facts(model, *root);
  // Example: with 3 faults already present, a run that adds 2 and then fails is erased back to 3.
  const size_t before = faults.size();
  FaultCollector collector(faults);
  auto ran = run_checks(checks, ModelCheckInput{model, context, facts, collector});
  if (!ran) faults.erase(faults.begin() + static_cast<std::ptrdiff_t>(before), faults.end());
  return ran;
}

std::expected<std::vector<Fault>, std::string> evaluate_model(
    const Model& model, const ModelEvaluationContext& context) {
  std::vector<Fault> faults;
  // The error text passes through unchanged; faults are returned only on success.
  RETURN_IF_ERROR(evaluate_model(model, context, faults));
  return faults;
}

}  // namespace rilo
