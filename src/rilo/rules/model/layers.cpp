/*
 * Runs three layer checks over the naming facts, which are parsed on first use. The name's view
 * marker is compared with the `materialized` config, each reference's layer order with the model's
 * own, and the model's directories with its layer's folder. A model whose name does not parse
 * produces no fault from any of them.
 */
#include "rilo/rules/model/layers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/text/quoted.h"
#include "rilo/records/fault_makers.h"
#include "rilo/rules/model/name_grammar.h"
#include "rilo/rules/model/path_components.h"

namespace rilo {
namespace {

bool is_view(const json::Object& config) {
  const auto found = config.find("materialized");
  if (found == config.end()) return false;
  // Only the string "view" counts; a missing key or a non-string value means not a view.
  const std::string* value = found->second.if_string();
  return value != nullptr && *value == "view";
}

// The folder's components occur as one contiguous run among the path's directories
// (the file name is not a directory).
bool lives_under(std::string_view relative_path, std::string_view folder) {
  std::vector<std::string_view> directories = path_components(relative_path);
  // The last component is the file name, not a directory.
  directories.pop_back();
  const std::vector<std::string_view> expected = path_components(folder);
  // The folder must appear as a contiguous run: "models/staging/x.sql" has directories {models,
  // staging}, so folder "staging" is found.
  return std::search(directories.begin(), directories.end(), expected.begin(),
                     expected.end()) != directories.end();
}

}  // namespace

void check_view_marker(const ModelCheckInput& input, const RuleMetadata& rule) {
  const std::optional<NameParts>& name = input.facts.naming.get(input.model).model;
  // Both mismatches are reported: a marker on a model that is not a view, and a view whose name
  // has no marker.
  if (!name || name->view_marker == is_view(input.model.config)) return;
  input.faults.push(fault(input.model, rule));
}

void check_forward_references(const ModelCheckInput& input, const RuleMetadata& rule) {
  const NamingFacts& naming = input.facts.naming.get(input.model);
  if (!naming.model) return;
  const std::string_view layer = naming.model->layer->name;
  for (const ModelReferenceName& reference : naming.references) {
    if (!reference.parts) continue;  // ZEMTR301 reports it
    const std::string_view target = reference.parts->layer->name;
    // Only a target whose layer comes later in layer_order is a fault; the same or an earlier
    // layer passes.
    if (layer_order(layer) >= layer_order(target)) continue;
    std::string message = input.model.name;
    message += " reaches forward from ";
    message += layer;
    message += " to ";
    message += target;
    message += " via ";
    message += reference.reference->ref_name;
    // One fault per offending reference, without a position, naming the two layers and the
    // reference.
    input.faults.push(custom_fault_impl(input.model, rule, std::nullopt, std::move(message)));
  }
}

void check_layer_folder(const ModelCheckInput& input, const RuleMetadata& rule) {
  const std::optional<NameParts>& name = input.facts.naming.get(input.model).model;
  // The fault is raised only when the name parsed and the folder is absent from the model's
  // directories.
  if (!name || lives_under(input.model.relative_path, name->layer->folder)) return;
  std::string message(name->layer->name);
  message += " model ";
  policy::append_quoted(message, input.model.name);
  message += " must live under a ";
  message += name->layer->folder;
  message += "/ folder";
  input.faults.push(custom_fault_impl(input.model, rule, std::nullopt, std::move(message)));
}

}  // namespace rilo
