/*
 * Holds the built-in rule table as compile-time data and turns it into RuleMetadata entries. Each
 * BuiltinRule gets its code from its slug through rule_code in a consteval constructor, and a
 * static_assert checks that the table covers the registry once per rule. builtin_rules converts
 * the entries in table order through to_metadata, which points at the table's literals instead of
 * copying them. A rule with guidance, here only minimum-tests, has its remediation extended with
 * the guidance texts; these are composed once into a static vector indexed by table position.
 */
#include "rilo/catalogue/builtin_rules.h"

#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "rilo/catalogue/rule_registry.h"

namespace rilo {
namespace {

// Guidance held as views over constant data; to_guidance copies it into an owning RuleGuidance.
// The good example is kept as separate lines and joined with line feeds only when converted.
struct GuidanceText {
  std::span<const std::string_view> good_example_lines;
  std::string_view anti_tautology;
  std::string_view mutation_check;
};

// The empty strings become empty lines once joined. The example therefore has a blank line after
// "For example:" and another after "TEST();", and no line feed after the final "SELECT 1".
constexpr std::string_view kMinimumTestsExampleLines[] = {
    "For example:",
    "",
    "TEST();",
    "",
    "WITH",
    "__ref__upstream_model AS (",
    "  SELECT 1 AS order_id, 2 AS quantity",
    "),",
    "__expected__example_model AS (",
    "  SELECT 1 AS order_id, 4 AS doubled_quantity",
    ")",
    "SELECT 1",
};

// Positional initialisation in GuidanceText's field order: example lines first, then
// anti_tautology, then mutation_check. Reordering the struct's fields would silently swap these
// texts.
constexpr GuidanceText kMinimumTestsGuidance = {
    kMinimumTestsExampleLines,
    "Choose input rows and concrete expected values that exercise the model's actual "
    "filter, join, aggregation, or mapping. Do not merely assert that inputs survive "
    "unchanged or re-derive expected values with the model's own logic.",
    "Prove the test is failable: temporarily perturb the model logic or expected value, "
    "confirm the test fails, then revert the mutation.",
};

// A rule with guidance repeats it in its remediation, after this lead sentence.
constexpr std::string_view kMinimumTestsRemediationLead =
    "Add a SQL unit test that mocks each real import and asserts concrete transformed rows.";

// An entry names its rule by slug; the code comes from the registry.
struct BuiltinRule {
  // Because the constructor is consteval, rule_code runs during compilation for every table entry.
  // A slug that rule_code refuses therefore stops the build instead of failing at run time.
  // guidance defaults to nullptr, which means the rule has no guidance.
  consteval BuiltinRule(std::string_view slug, bool project_wide, std::string_view message,
                        std::string_view remediation, const GuidanceText* guidance = nullptr)
      : code(rule_code(slug)),
        slug(slug),
        project_wide(project_wide),
        message(message),
        remediation(remediation),
        guidance(guidance) {}

  // Set from rule_code(slug). The uniqueness check compares entries by this field and the
  // catalogue later sorts by it.
  std::string_view code;
  std::string_view slug;
  bool project_wide;
  std::string_view message;
  // For a rule with guidance this is only the lead sentence; to_metadata replaces it with the
  // composed text.
  std::string_view remediation;
  // Points at constant GuidanceText of static storage, or is nullptr. The entry never owns it.
  const GuidanceText* guidance;
};

// In the registry's order.
constexpr BuiltinRule kBuiltinRules[] = {
    {"cte-comment-discipline", false,
     "standalone SQL comments belong only on the first inner line of a CTE",
     "Move this comment to the first inner line of the CTE it explains, or move model-level rationale into the MODEL description."},
    {"cte-only-body", false,
     "model SQL must keep transformation logic in top-level CTEs",
     "Move transformation logic into named top-level CTEs before the terminal SELECT."},
    {"single-terminal-select", false,
     "the terminal SELECT must read from the final top-level CTE",
     "Name the final logical CTE and leave one terminal SELECT from that CTE."},
    {"dependency-import-ctes", false,
     "dependencies must be isolated in import CTEs",
     "Move each __ref(...) or __source(...) into one named top-level import CTE and reference that CTE from later logic."},
    {"select-star-discipline", false,
     "SELECT * is allowed only inside dependency import CTEs",
     "Enumerate output columns in this logical CTE or terminal SELECT; keep * only in a dependency import CTE."},
    {"set-operation-star", false,
     "positional set operations must not use star branches",
     "Enumerate matching columns in every branch or use a supported BY NAME set operation."},
    {"nested-cte", false,
     "CTEs must be top-level",
     "Hoist this nested CTE into the model's top-level WITH list."},
    {"recursive-cte", false,
     "recursive CTEs are not permitted",
     "Replace the recursive CTE with an explicit upstream model or a bounded non-recursive shape."},
    {"view-marker", false,
     "view materialization and model v marker must agree",
     "Use stg_v/int_v/mart_v for a view, or change the materialization to match the non-view layer name."},
    {"descriptive-cte-name", false,
     "CTE names must describe their contents",
     "Name this CTE for what it holds, such as filtered_orders or top_two_finishers."},
    {"forward-only-references", false,
     "model dependencies must flow forward through the layer order",
     "Move the dependency logic to the current or an earlier layer; skipping layers forward is allowed, reaching backward from an earlier layer is not."},
    {"declared-table-references", false,
     "table dependencies must use __ref or __source",
     "Replace this qualified table with __ref(\"<model>\") or __source(\"<source>\") so it participates in the DAG."},
    {"model-name-grammar", false,
     "model names must use the closed rilo layer grammar",
     "Rename deterministic conforming work to int_clean and cross-source resolution work to int_enriched; express additional steps in the entity suffix."},
    {"folder-layer", false,
     "model layer names must match their folders",
     "Move the model beneath staging/, intermediate/, or mart/ to match its name, or rename it for the folder that owns it."},
    {"source-token-policy", false,
     "model source suffixes must use approved, current tokens",
     "Rename the source suffix at this model path to the configured token."},
    {"reference-name-policy", false,
     "referenced model identifiers must follow rilo naming grammar",
     "Rename the referenced model and this __ref to the rilo model grammar."},
    {"contract-enforced-required", false,
     "models must declare an enforced output contract",
     "Declare contract enforced and list the authoritative output columns in MODEL()."},
    {"domain-level-layout", true,
     "models must resolve to one configured domain root and level",
     "Move the model beneath a configured level, or configure an explicit domain root when inference is ambiguous."},
    {"owner-leaf-or-branch", true,
     "model owners must be either leaves or branches",
     "Keep models directly in a leaf owner, or move all direct models into meaningfully named child owners."},
    {"maximum-subdomain-depth", true,
     "model ownership must stay within the configured subdomain depth",
     "Flatten this ownership path, promote part of it into the domain root, or increase max_subdomain_depth explicitly."},
    {"shared-owner-prefix", true,
     "sibling owner names must not hide an implicit hierarchy",
     "Consolidate the shared concern, make the compressed token owner explicit, or rename siblings whose prefix is not ownership."},
    {"no-comma-join", false,
     "implicit comma joins are not permitted",
     "Replace the comma-separated source with JOIN ... ON <key> or JOIN ... USING (<key>) at this FROM."},
    {"no-cross-join", false,
     "cross joins require an explicit project exception",
     "Replace CROSS JOIN with JOIN ... ON <relationship> or JOIN ... USING (<key>); when the Cartesian product is intentional, add a reasoned exact exception or scoped ignore through the common policy."},
    {"explicit-join-key", false,
     "non-cross joins must declare a constraining ON or USING relationship",
     "Replace the missing or unconditional constraint with JOIN ... ON <relationship> or JOIN ... USING (<key>); use CROSS JOIN only when a Cartesian product is intended and suppressed through the common policy."},
    {"boolean-column-name", false,
     "boolean column names must have BOOLEAN types",
     "Declare this is_/has_/can_ column as BOOLEAN in columns (...), or rename it to match its actual type."},
    {"timestamp-column-name", false,
     "timestamp column names must have timestamp types",
     "Declare this *_at/*_ts/*_timestamp column with a timestamp type in columns (...), or rename it."},
    {"date-column-name", false,
     "date column names must have DATE types",
     "Declare this *_date column as DATE in columns (...), or rename it to match its actual type."},
    {"named-enum-decisions", false,
     "enum comparisons must use declared members and normalized operands",
     "Compare directly to @enum(\"<enum>\").<MEMBER>. Only a direct source-side value may be normalized in the comparison; move other normalization upstream and never wrap the enum member."},
    {"named-numeric-decisions", false,
     "non-canonical numeric comparisons must use constants",
     "Declare the threshold as a CONSTANT and compare through @const(\"<name>\"); only -1, 0, and 1 are self-explanatory."},
    {"duplicate-enums", true,
     "identical enum domains must be consolidated",
     "Keep one public enum declaration and replace the duplicate declaration's references with it."},
    {"declaration-domain-placement", true,
     "public enum and constant files must live under a configured domain folder",
     "Move this declaration beneath enums/<domain>/ or constants/<domain>/."},
    {"declaration-container-shape", true,
     "declaration role containers must be flat or grouped",
     "Keep files directly in the role container, or move every file into one level of meaningful concern buckets."},
    {"declaration-container-depth", true,
     "declaration role buckets must stay within the configured depth",
     "Flatten nested buckets or increase max_role_container_depth explicitly."},
    {"declaration-container-capacity", true,
     "declaration role containers and buckets must remain bounded",
     "Group files by a meaningful concern or increase the declaration-kind file threshold explicitly."},
    {"declaration-bucket-name", true,
     "declaration role buckets must name a specific concern",
     "Rename this generic or reserved bucket after the concern it contains."},
    {"declaration-container-prefix", true,
     "declaration filenames must not hide an obvious navigation bucket",
     "Group this compressed filename prefix into a scope-neutral concern bucket or rename files whose prefix is not a shared concern."},
    {"canonical-test-roots", true,
     "SQL unit tests and scenarios must use their compiler-owned canonical roots",
     "Move unit tests beneath tests/unit/ and scenarios beneath tests/scenarios/."},
    {"test-filename-grammar", true,
     "SQL test and scenario filenames must identify their subject and behavior",
     "Use test_<subject>__<behavior>.sql for unit tests and <subject>__<behavior>.sql for scenarios."},
    {"semantic-test-mirroring", true,
     "SQL unit tests must mirror compiler-resolved resource ownership",
     "Move the test to the reported directory derived from its resolved models or direct tested resource."},
    {"structured-test-name", true,
     "every SQL unit-test block must have a target-aware subject__expected_behavior name",
     "Add name \"<resolved_subject>__<expected_behavior>\" to this TEST header."},
    {"scenario-business-description", true,
     "scenario descriptions must identify a concrete business behavior",
     "Write a non-generic SCENARIO description that states the business behavior under test."},
    {"minimum-audits", false,
     "non-passthrough models must declare the configured minimum audits",
     "Attach concrete not_null, unique, or accepted_values audits to this model's contract; audits gate promotion when bad rows appear."},
    {"minimum-tests", false,
     "non-passthrough models must have the configured minimum unit tests",
     kMinimumTestsRemediationLead, &kMinimumTestsGuidance},
    {"custom-rule-test-coverage", true,
     "selected custom rilo rules must have public-harness test cases",
     "Add RuleCase values evaluated by evaluate_rule under tests/."},
};

// Each entry's code is a registered one (rule_code refuses any other slug), so one entry
// per registered rule, none repeated, is every registered rule exactly once.
constexpr bool one_entry_per_registered_rule() {
  // Equal sizes plus pairwise distinct codes that are all registered make the table a permutation
  // of the registry. Example: a table of the right size that lists one slug twice fails the inner
  // loop, because both entries share a code. A table missing a rule fails the size test.
  if (std::size(kBuiltinRules) != std::size(kRuleRegistry)) return false;
  for (size_t i = 0; i < std::size(kBuiltinRules); ++i) {
    // Each entry is compared only with the earlier ones, so every pair is checked exactly once.
    for (size_t j = 0; j < i; ++j) {
      if (kBuiltinRules[j].code == kBuiltinRules[i].code) return false;
    }
  }
  return true;
}
// Runs the check during compilation. Any mismatch with the registry stops the build with this
// message.
static_assert(one_entry_per_registered_rule(),
              "the catalogue holds one entry for each rule of the registry");

// Puts one line feed between lines and none after the last. An empty span gives an empty string
// and a single line is copied as it is. Example: {"a", "", "b"} gives "a\n\nb".
std::string joined_lines(std::span<const std::string_view> lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text.append(lines[i]);
  }
  return text;
}

// Makes owning strings from the constant views, so each call yields an independent RuleGuidance
// that the caller may keep or change.
RuleGuidance to_guidance(const GuidanceText& text) {
  return RuleGuidance{
      .good_example = joined_lines(text.good_example_lines),
      .anti_tautology = std::string(text.anti_tautology),
      .mutation_check = std::string(text.mutation_check),
  };
}

// The lead sentence, then each guidance text, separated by one empty line.
std::string remediation_with(std::string_view lead, const RuleGuidance& guidance) {
  // The initializer list fixes the order: good example, anti-tautology, mutation check. Example:
  // lead L and pieces A, B, C give "L\n\nA\n\nB\n\nC", with no separator after the last piece.
  std::string text(lead);
  for (const std::string* piece :
       {&guidance.good_example, &guidance.anti_tautology, &guidance.mutation_check}) {
    text.append("\n\n");
    text.append(*piece);
  }
  return text;
}

// The remediation of a rule with guidance, composed on first use and kept for the life
// of the program, so that it lasts as the table's literals do.
std::string_view composed_remediation(const BuiltinRule& rule) {
  // Built once, on the first call, under the language's thread-safe initialisation of local
  // statics. It has one slot per table entry in table order, and entries without guidance get an
  // empty string so positions stay aligned. The vector is never changed afterwards, so views into
  // its strings remain valid until the program ends.
  static const std::vector<std::string> composed = [] {
    std::vector<std::string> texts;
    texts.reserve(std::size(kBuiltinRules));
    for (const BuiltinRule& each : kBuiltinRules) {
      texts.push_back(each.guidance != nullptr
                          ? remediation_with(each.remediation, to_guidance(*each.guidance))
                          : std::string());
    }
    return texts;
  }();
  // The index is the entry's position in kBuiltinRules. rule must therefore be an element of that
  // array itself, not a copy, for the pointer subtraction to pick the right slot.
  return composed[static_cast<size_t>(&rule - kBuiltinRules)];
}

// The message and remediation are lasting texts: entries, and the faults made from them,
// refer to them instead of copying them.
RuleMetadata to_metadata(const BuiltinRule& rule) {
  // Every built-in entry is enabled by default, marked not custom, and stamped with the package
  // version. Code, family, slug and fingerprint are copied into owned strings. Guidance starts
  // empty and is filled in below.
  RuleMetadata entry{
      .code = std::string(rule.code),
      .family = std::string(family_of(rule.code)),
      .slug = std::string(rule.slug),
      .message = FaultText::lasting(rule.message),
      .remediation = FaultText::lasting(rule.remediation),
      .guidance = std::nullopt,
      .implementation_fingerprint = std::string(kBuiltinImplementationFingerprint),
      .enabled_by_default = true,
      .project_wide = rule.project_wide,
      .custom = false,
  };
  // Guidance is copied into the entry. The remediation becomes a lasting view into the static
  // composed vector, replacing the lead-only text set above.
  if (rule.guidance != nullptr) {
    entry.guidance = to_guidance(*rule.guidance);
    entry.remediation = FaultText::lasting(composed_remediation(rule));
  }
  return entry;
}

}  // namespace

// Builds a fresh vector on each call, so callers may sort or extend it; the composed remediation
// texts behind the entries are shared by all calls.
std::vector<RuleMetadata> builtin_rules() {
  std::vector<RuleMetadata> rules;
  rules.reserve(std::size(kBuiltinRules));
  for (const BuiltinRule& rule : kBuiltinRules) rules.push_back(to_metadata(rule));
  return rules;
}

}  // namespace rilo
