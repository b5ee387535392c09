/*
 * Finds public and model enums whose members match an earlier enum's, and checks that public enum
 * and constant files sit under a role folder followed by a configured domain folder. Duplicate
 * detection keys each enum by the canonical text from enum_member_key and walks enums in one fixed
 * order, so which enum gets reported depends on that order. Each fault is pushed to the collector
 * in visit order, against the declaration's relative path.
 */
#include "rilo/rules/model/declarations.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "json/writer.h"
#include "policy/text/quoted.h"
#include "rilo/records/fault.h"
#include "rilo/rules/model/path_components.h"

namespace rilo {
namespace {

// Every enum of the project in the order duplicates are judged.
template <class Visit>
void for_each_enum(const EvaluateRequest& request, Visit&& visit) {
  // Public enums come before model enums, so a model enum that matches a public one is the one
  // reported.
  for (const Declaration& declaration : request.public_enums) visit(declaration);
  for (const Model& model : request.models) {
    for (const Declaration& declaration : model.enum_declarations) visit(declaration);
  }
}

bool in_domain_folder(const std::vector<std::string_view>& parts,
                      const std::vector<std::string>& domains) {
  // The path needs a role folder, a domain folder and at least one more component:
  // "models/sales/x.yml" passes this test, "models/x.yml" does not. parts[1] is the domain folder,
  // and an empty domain list accepts any name there.
  if (parts.size() < 3) return false;
  return domains.empty() || std::find(domains.begin(), domains.end(), parts[1]) != domains.end();
}

// "<domain>" without configured domains, else all of them as alternatives.
std::string domain_text(const std::vector<std::string>& domains) {
  if (domains.empty()) return "<domain>";
  std::string text;
  for (const std::string& domain : domains) {
    // For domains {"sales", "hr"} this gives "sales|hr".
    if (!text.empty()) text += '|';
    text += domain;
  }
  return text;
}

}  // namespace

std::string enum_member_key(const Declaration& declaration) {
  std::vector<std::pair<std::string_view, std::string>> members;
  members.reserve(declaration.members.size());
  for (const DeclarationMember& member : declaration.members) {
    members.emplace_back(member.name, json::to_json(member.value));
  }
  // Pairs sort by name, then by value text, so members declared in any order give the same key.
  std::sort(members.begin(), members.end());
  std::string key = "[";
  for (const auto& [name, value] : members) {
    // Anything beyond the opening bracket means a pair is already written. For members b=2, a=1
    // the key is [["a",1],["b",2]].
    if (key.size() > 1) key += ',';
    key += '[';
    json::append_string(key, name);
    key += ',';
    key += value;
    key += ']';
  }
  key += ']';
  return key;
}

void check_duplicate_enums(const ModelEvaluationContext& context, const RuleMetadata& rule,
                           FaultCollector& faults) {
  // Member key to the name of the latest enum with it.
  std::map<std::string, std::string_view, std::less<>> latest;
  for_each_enum(context.request, [&](const Declaration& declaration) {
    // try_emplace inserts only when the key is new; otherwise entry points at the enum recorded
    // earlier.
    auto [entry, first] = latest.try_emplace(enum_member_key(declaration), declaration.name);
    if (first) return;
    std::string message = "enum ";
    policy::append_quoted(message, declaration.name);
    message += " duplicates ";
    policy::append_quoted(message, entry->second);
    faults.push(path_fault(declaration.relative_path, rule.code, message, rule.remediation));
    // Advancing the entry makes a later duplicate name the previous one. With identical A, B, C: B
    // duplicates A, then C duplicates B.
    entry->second = declaration.name;
  });
}

void check_declaration_placement(const ModelEvaluationContext& context, const RuleMetadata& rule,
                                 FaultCollector& faults) {
  const EvaluateRequest& request = context.request;
  const std::vector<std::string>& domains = context.config.domains;
  auto check = [&](const Declaration& declaration) {
    const std::vector<std::string_view> parts = path_components(declaration.relative_path);
    if (in_domain_folder(parts, domains)) return;
    std::string message = "public declaration ";
    policy::append_quoted(message, declaration.name);
    message += " has no configured domain folder";
    std::string remediation = "Move this declaration under ";
    // The first path component is kept as the role folder in the suggested location.
    remediation += parts.front();
    remediation += '/';
    remediation += domain_text(domains);
    remediation += "/ at this file path.";
    faults.push(path_fault(declaration.relative_path, rule.code, message, remediation));
  };
  // Enums are checked before constants, which fixes the order of their faults.
  for (const Declaration& declaration : request.public_enums) check(declaration);
  for (const Declaration& declaration : request.public_constants) check(declaration);
}

}  // namespace rilo
