/*
 * Runs three naming checks over the names parsed by the model's lazy naming facts and builds fault
 * messages with the values quoted. The grammar check pushes one fault for an unparsable name, and
 * otherwise tests the domain against the configured list. The source-token check gathers the
 * model's source and the names of its non-`ref` references. It reports the first retired token or,
 * failing that, the first unapproved one. The reference check pushes one fault per `ref` reference
 * whose name does not parse.
 */
#include "rilo/rules/model/naming.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/text/quoted.h"
#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/name_grammar.h"

namespace rilo {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// "<prefix>{}<middle>{}" with both values quoted.
std::string two_quoted(std::string_view prefix, std::string_view first, std::string_view middle,
                       std::string_view second) {
  std::string text(prefix);
  policy::append_quoted(text, first);
  text += middle;
  policy::append_quoted(text, second);
  return text;
}

// A name that does not parse: a second segment that looks like an intermediate layer is
// named as such, anything else gets the grammar itself.
std::string grammar_message(std::string_view name) {
  const std::optional<std::string_view> layer = second_segment(name);
  // Reached only for names that do not parse. A second segment starting with "int", such as
  // "int_x", gets the layer message.
  if (layer && layer->size() >= 3 && layer->starts_with("int")) {
    return two_quoted("model ", name, " uses unsupported intermediate layer ", *layer);
  }
  std::string text = "model ";
  policy::append_quoted(text, name);
  text += " does not follow <domain>__<layer>__<entity>[__<source>]";
  return text;
}

// The model's own source first, then every reference that is not a model, in order.
std::vector<std::string_view> source_tokens(const Model& model,
                                            const std::optional<NameParts>& name) {
  std::vector<std::string_view> tokens;
  // When the model name does not parse, only references contribute tokens.
  if (name && name->source) tokens.emplace_back(*name->source);
  for (const Reference& reference : model.references) {
    // References of any kind other than "ref" contribute their ref_name as a source token.
    if (reference.ref_kind != "ref") tokens.emplace_back(reference.ref_name);
  }
  return tokens;
}

std::optional<Fault> retired_token_fault(const ModelCheckInput& input, const RuleMetadata& rule,
                                         const std::vector<std::string_view>& tokens) {
  const auto& retired = input.context.config.retired_source_tokens;
  for (const std::string_view token : tokens) {
    // The retired map is keyed by std::string and maps each token to its replacement, which is
    // quoted in the remediation.
    const auto found = retired.find(std::string(token));
    // The first retired token in token order decides the fault, so only one is reported.
    if (found == retired.end()) continue;
    std::string remediation = "Rename the model's source token to ";
    policy::append_quoted(remediation, found->second);
    remediation += "; update references at the same model path.";
    return custom_fault_impl(
        input.model, rule, std::nullopt,
        two_quoted("model ", input.model.name, " uses retired source token ", token),
        std::move(remediation));
  }
  return std::nullopt;
}

std::optional<Fault> unapproved_token_fault(const ModelCheckInput& input,
                                            const RuleMetadata& rule,
                                            const std::vector<std::string_view>& tokens) {
  const auto& approved = input.context.config.approved_source_tokens;
  // An empty approved list puts no restriction on tokens.
  if (approved.empty()) return std::nullopt;
  for (const std::string_view token : tokens) {
    if (contains(approved, token)) continue;
    return custom_fault_impl(
        input.model, rule, std::nullopt,
        two_quoted("model ", input.model.name, " uses unapproved source token ", token),
        "Rename the source suffix to a token listed in rilo.approved_source_tokens at this "
        "model path.");
  }
  return std::nullopt;
}

}  // namespace

void check_model_name_grammar(const ModelCheckInput& input, const RuleMetadata& rule) {
  const Model& model = input.model;
  // The first check that asks parses the names; later checks of the same model reuse the result.
  const std::optional<NameParts>& name = input.facts.naming.get(model).model;
  if (!name) {
    input.faults.push(
        custom_fault_impl(model, rule, std::nullopt, grammar_message(model.name)));
    return;
  }
  const std::vector<std::string>& domains = input.context.config.domains;
  // An empty domain list accepts every domain.
  if (domains.empty() || contains(domains, name->domain)) return;
  input.faults.push(custom_fault_impl(
      model, rule, std::nullopt,
      two_quoted("model ", model.name, " uses unknown domain ", name->domain),
      "Rename the model into a configured rilo domain, or add this domain to rilo.domains when "
      "it is an intentional project owner."));
}

void check_source_tokens(const ModelCheckInput& input, const RuleMetadata& rule) {
  const std::vector<std::string_view> tokens =
      source_tokens(input.model, input.facts.naming.get(input.model).model);
  if (tokens.empty()) return;
  std::optional<Fault> found = retired_token_fault(input, rule, tokens);
  // Unapproved tokens are looked for only when no retired one was found, so at most one fault is
  // pushed.
  if (!found) found = unapproved_token_fault(input, rule, tokens);
  if (found) input.faults.push(std::move(*found));
}

void check_reference_names(const ModelCheckInput& input, const RuleMetadata& rule) {
  for (const ModelReferenceName& reference : input.facts.naming.get(input.model).references) {
    // Only references of kind "ref" are in this list, so source references never reach here.
    if (reference.parts) continue;
    std::string message = "reference ";
    policy::append_quoted(message, reference.reference->ref_name);
    message += " does not follow rilo model grammar";
    input.faults.push(custom_fault_impl(
        input.model, rule, std::nullopt, std::move(message),
        "Rename the referenced model to <domain>__<layer>__<entity>[__<source>] and update this "
        "__ref at the current model path."));
  }
}

}  // namespace rilo
