// The scope index: the front end's account of the project's resources and
// declarations and of who may see what. Only schema version 2 is understood.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rilo {

// This is both the default of ScopeIndexFacts::schema_version and the only value the index reader
// accepts, so changing it changes what is read and what a request without scope_index holds.
inline constexpr uint32_t kScopeIndexSchemaVersion = 2;

// Each enumerator's value is its position in the name table below, which is how the readers turn a
// name into a kind. The fixed size rejects an extra name at compile time, but a missing name would
// still compile and leave an empty name at the end.
enum class ResourceKind { Model, Test, Scenario, Hook, Function, Audit, Source };
inline constexpr std::array<std::string_view, 7> kResourceKindNames = {
    "model", "test", "scenario", "hook", "function", "audit", "source"};

enum class DeclarationKind { Macro, Enum, Constant };
inline constexpr std::array<std::string_view, 3> kDeclarationKindNames = {"macro", "enum",
                                                                          "constant"};

enum class ScopeKind { Global, Inherited, Local, Private };
inline constexpr std::array<std::string_view, 4> kScopeKindNames = {"global", "inherited",
                                                                    "local", "private"};

enum class UsageKind { Runtime, Generated, DeclarationDependency, ExpectedModel };
inline constexpr std::array<std::string_view, 4> kUsageKindNames = {
    "runtime", "generated", "declaration_dependency", "expected_model"};

// There is a single kind, so the only grant spelling accepted is "expected_model".
enum class GrantKind { ExpectedModel };
inline constexpr std::array<std::string_view, 1> kGrantKindNames = {"expected_model"};

enum class VisibilityReason { Global, InheritedAncestor, LocalOwner, PrivateOwner, ExpectedModel };
inline constexpr std::array<std::string_view, 5> kVisibilityReasonNames = {
    "global", "inherited_ancestor", "local_owner", "private_owner", "expected_model"};

// The order must match kInaccessibleReasonNames position by position; for example, UnrelatedScope
// has value 3 and is read from "unrelated_scope".
enum class InaccessibleReason {
  LocalBoundary,
  SiblingScope,
  DescendantScope,
  UnrelatedScope,
  PrivateOwner,
  UnsupportedResourceKind,
};
inline constexpr std::array<std::string_view, 6> kInaccessibleReasonNames = {
    "local_boundary",  "sibling_scope", "descendant_scope",
    "unrelated_scope", "private_owner", "unsupported_resource_kind"};

// S001 .. S024, in that order.
enum class ScopeDiagnosticCode {
  // Sn has value n minus one, which is its position in kScopeDiagnosticCodeNames; for example,
  // S010 is 9 and is read from "S010".
  S001, S002, S003, S004, S005, S006, S007, S008, S009, S010, S011, S012,
  S013, S014, S015, S016, S017, S018, S019, S020, S021, S022, S023, S024,
};
inline constexpr std::array<std::string_view, 24> kScopeDiagnosticCodeNames = {
    "S001", "S002", "S003", "S004", "S005", "S006", "S007", "S008",
    "S009", "S010", "S011", "S012", "S013", "S014", "S015", "S016",
    "S017", "S018", "S019", "S020", "S021", "S022", "S023", "S024"};

enum class DiagnosticSeverity { Error, Warning };
inline constexpr std::array<std::string_view, 2> kDiagnosticSeverityNames = {"error", "warning"};

struct ScopeOwnershipRoot {
  std::string path;
  std::optional<ResourceKind> resource_kind;
};

// kind is a required key in the reader, so its Model default holds only before a read;
// ownership_root_kind is the one key that may be left out.
struct ScopeResource {
  std::string identity;
  ResourceKind kind = ResourceKind::Model;
  std::string name;
  std::string path;
  std::string ownership_root;
  std::optional<ResourceKind> ownership_root_kind;
};

struct ScopeMacroMetadata {
  std::vector<std::string> parameters;
  std::vector<std::string> dependencies;
  std::string source_digest;
};

struct ScopeEnumMember {
  std::string name;
};

struct ScopeEnumMetadata {
  std::vector<ScopeEnumMember> members;
  std::string scalar_type;
};

struct ScopeConstantMetadata {
  std::string logical_type;
  std::optional<std::string> collection_kind;
  // This is read as an unsigned 64-bit integer and may be left out, whereas nullable must always
  // be given even though it has a default.
  std::optional<uint64_t> item_count;
  bool nullable = false;
  std::optional<std::string> render_as;
};

// All three are optional in the reader, so an empty object is a valid metadata value and any mix
// of the three is accepted.
struct ScopeDeclarationMetadata {
  std::optional<ScopeMacroMetadata> macro;
  std::optional<ScopeEnumMetadata> enum_;  // JSON key `enum`
  std::optional<ScopeConstantMetadata> constant;
};

struct ScopeDeclaration {
  std::string identity;
  DeclarationKind kind = DeclarationKind::Macro;
  std::string name;
  std::optional<std::string> owner;
  std::string path;
  // Both are required unsigned 64-bit values, so a negative number in the JSON fails as out of
  // range.
  uint64_t line = 0;
  uint64_t column = 0;
  ScopeKind scope = ScopeKind::Global;
  std::optional<std::string> role;
  std::optional<std::string> visibility;
  std::optional<std::string> role_root;
  std::optional<std::string> bucket_path;
  std::string ownership_root;
  std::optional<std::string> owning_path;
  ScopeDeclarationMetadata metadata;
};

// through and enum_member may be left out; the other three keys are required.
struct ScopeUsage {
  std::string consumer;
  std::string declaration;
  UsageKind kind = UsageKind::Runtime;
  std::optional<std::string> through;
  std::optional<std::string> enum_member;
};

// Unlike usage and visibility records, a grant must give through.
struct ScopeGrant {
  std::string resource;
  std::string declaration;
  std::string through;
  GrantKind kind = GrantKind::ExpectedModel;
};

struct ScopeVisibility {
  std::string resource;
  std::string declaration;
  VisibilityReason reason = VisibilityReason::Global;
  std::optional<std::string> through;
};

struct ScopeInaccessible {
  std::string resource;
  std::string declaration;
  InaccessibleReason reason = InaccessibleReason::LocalBoundary;
};

// Only code, message and severity are required; the location and subject keys may each be left
// out.
struct ScopeDiagnostic {
  ScopeDiagnosticCode code = ScopeDiagnosticCode::S001;
  std::string message;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::optional<std::string> path;
  std::optional<uint64_t> line;
  std::optional<uint64_t> column;
  std::optional<std::string> declaration;
  std::optional<std::string> resource;
};

// Every flag is a required key, so a completeness object that is present names all six.
struct ScopeCompleteness {
  bool discovery = false;
  bool static_visibility = false;
  bool runtime_usage = false;
  bool relationships = false;
  bool placement = false;
  bool promotion_impact = false;
};

// Default-constructed, this is the index of a request without `scope_index`.
struct ScopeIndexFacts {
  // A default-constructed index already holds the supported version, so a request without
  // scope_index needs no version.
  uint32_t schema_version = kScopeIndexSchemaVersion;
  std::vector<ScopeOwnershipRoot> ownership_roots;
  std::vector<ScopeResource> resources;
  std::vector<ScopeDeclaration> declarations;
  std::vector<ScopeUsage> usages;
  std::vector<ScopeGrant> grants;
  std::vector<ScopeVisibility> visibility;
  std::vector<ScopeInaccessible> inaccessible;
  std::vector<ScopeDiagnostic> diagnostics;
  bool complete = false;
  ScopeCompleteness completeness;
};

}  // namespace rilo
