// Reading the scope index: one table per record.
#include <string>

#include "base/pass_error.h"
#include "json/record_fields.h"
#include "rilo/records/record_reader.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// The version is checked the moment it is read, before the rest of the index.
ReadResult read_schema_version(json::Reader& reader, uint32_t& out) {
  // The check runs inside this field's own reader, so it fires when the key is met in the text;
  // keys written after it are never read, while keys before it already were.
  RETURN_IF_ERROR(reader.peek());
  // This is the offset of the number's first byte, where the error is reported.
  const size_t start = reader.offset();
  // An integer outside uint32_t fails here with the reader's own range error, before any version
  // comparison.
  RETURN_IF_ERROR(json::read_into(reader, out));
  // For 2 this succeeds; for 3 the error reads "unsupported scope metadata schema version 3;
  // expected 2".
  if (out == kScopeIndexSchemaVersion) return {};
  return std::unexpected(reader.error_at(
      start, "unsupported scope metadata schema version " + std::to_string(out) + "; expected " +
                 std::to_string(kScopeIndexSchemaVersion)));
}

// resource_kind may be left out, and it is read with the ResourceKind names, so only those seven
// spellings are accepted.
constexpr auto kOwnershipRootFields = record_fields(
    field("path", &ScopeOwnershipRoot::path, Required),
    field("resource_kind", &ScopeOwnershipRoot::resource_kind));

// Every key except ownership_root_kind is required.
constexpr auto kResourceFields = record_fields(
    field("identity", &ScopeResource::identity, Required),
    field("kind", &ScopeResource::kind, Required),
    field("name", &ScopeResource::name, Required),
    field("path", &ScopeResource::path, Required),
    field("ownership_root", &ScopeResource::ownership_root, Required),
    field("ownership_root_kind", &ScopeResource::ownership_root_kind));

// All three keys are required; parameters and dependencies are arrays of strings.
constexpr auto kMacroMetadataFields = record_fields(
    field("parameters", &ScopeMacroMetadata::parameters, Required),
    field("dependencies", &ScopeMacroMetadata::dependencies, Required),
    field("source_digest", &ScopeMacroMetadata::source_digest, Required));

constexpr auto kEnumMemberFields = record_fields(
    field("name", &ScopeEnumMember::name, Required));

// members are objects, not bare strings: [{"name": "a"}] reads, but ["a"] fails as a wrong type.
constexpr auto kEnumMetadataFields = record_fields(
    field("members", &ScopeEnumMetadata::members, Required),
    field("scalar_type", &ScopeEnumMetadata::scalar_type, Required));

// nullable must be given even though the member defaults to false; collection_kind, item_count and
// render_as may be left out.
constexpr auto kConstantMetadataFields = record_fields(
    field("logical_type", &ScopeConstantMetadata::logical_type, Required),
    field("collection_kind", &ScopeConstantMetadata::collection_kind),
    field("item_count", &ScopeConstantMetadata::item_count),
    field("nullable", &ScopeConstantMetadata::nullable, Required),
    field("render_as", &ScopeConstantMetadata::render_as));

// The JSON key "enum" lands in enum_, and since none of the three keys is required, any mix of
// them, including none, is accepted.
constexpr auto kDeclarationMetadataFields = record_fields(
    field("macro", &ScopeDeclarationMetadata::macro),
    field("enum", &ScopeDeclarationMetadata::enum_),
    field("constant", &ScopeDeclarationMetadata::constant));

// Nine of the fifteen keys are required. metadata is one of them, so a declaration must carry at
// least an empty object there even though all of metadata's own keys are optional.
constexpr auto kDeclarationFields = record_fields(
    field("identity", &ScopeDeclaration::identity, Required),
    field("kind", &ScopeDeclaration::kind, Required),
    field("name", &ScopeDeclaration::name, Required),
    field("owner", &ScopeDeclaration::owner),
    field("path", &ScopeDeclaration::path, Required),
    field("line", &ScopeDeclaration::line, Required),
    field("column", &ScopeDeclaration::column, Required),
    field("scope", &ScopeDeclaration::scope, Required),
    field("role", &ScopeDeclaration::role),
    field("visibility", &ScopeDeclaration::visibility),
    field("role_root", &ScopeDeclaration::role_root),
    field("bucket_path", &ScopeDeclaration::bucket_path),
    field("ownership_root", &ScopeDeclaration::ownership_root, Required),
    field("owning_path", &ScopeDeclaration::owning_path),
    field("metadata", &ScopeDeclaration::metadata, Required));

// kind is read with kUsageKindNames; through and enum_member may be left out.
constexpr auto kUsageFields = record_fields(
    field("consumer", &ScopeUsage::consumer, Required),
    field("declaration", &ScopeUsage::declaration, Required),
    field("kind", &ScopeUsage::kind, Required),
    field("through", &ScopeUsage::through),
    field("enum_member", &ScopeUsage::enum_member));

// All four keys are required, through included.
constexpr auto kGrantFields = record_fields(
    field("resource", &ScopeGrant::resource, Required),
    field("declaration", &ScopeGrant::declaration, Required),
    field("through", &ScopeGrant::through, Required),
    field("kind", &ScopeGrant::kind, Required));

// reason is read with kVisibilityReasonNames; only through may be left out.
constexpr auto kVisibilityFields = record_fields(
    field("resource", &ScopeVisibility::resource, Required),
    field("declaration", &ScopeVisibility::declaration, Required),
    field("reason", &ScopeVisibility::reason, Required),
    field("through", &ScopeVisibility::through));

// All three keys are required, and reason takes one of the six kInaccessibleReasonNames.
constexpr auto kInaccessibleFields = record_fields(
    field("resource", &ScopeInaccessible::resource, Required),
    field("declaration", &ScopeInaccessible::declaration, Required),
    field("reason", &ScopeInaccessible::reason, Required));

// code is spelled as in kScopeDiagnosticCodeNames, such as "S007", and severity is "error" or
// "warning".
constexpr auto kDiagnosticFields = record_fields(
    field("code", &ScopeDiagnostic::code, Required),
    field("message", &ScopeDiagnostic::message, Required),
    field("severity", &ScopeDiagnostic::severity, Required),
    field("path", &ScopeDiagnostic::path),
    field("line", &ScopeDiagnostic::line),
    field("column", &ScopeDiagnostic::column),
    field("declaration", &ScopeDiagnostic::declaration),
    field("resource", &ScopeDiagnostic::resource));

// All six flags are required, so a missing one is an error rather than false.
constexpr auto kCompletenessFields = record_fields(
    field("discovery", &ScopeCompleteness::discovery, Required),
    field("static_visibility", &ScopeCompleteness::static_visibility, Required),
    field("runtime_usage", &ScopeCompleteness::runtime_usage, Required),
    field("relationships", &ScopeCompleteness::relationships, Required),
    field("placement", &ScopeCompleteness::placement, Required),
    field("promotion_impact", &ScopeCompleteness::promotion_impact, Required));

// Every key is required, so an index that is present must be whole. schema_version alone goes
// through read_schema_version instead of the plain integer reader.
constexpr auto kIndexFields = record_fields(
    field("schema_version", &ScopeIndexFacts::schema_version, Required, read_schema_version),
    field("ownership_roots", &ScopeIndexFacts::ownership_roots, Required),
    field("resources", &ScopeIndexFacts::resources, Required),
    field("declarations", &ScopeIndexFacts::declarations, Required),
    field("usages", &ScopeIndexFacts::usages, Required),
    field("grants", &ScopeIndexFacts::grants, Required),
    field("visibility", &ScopeIndexFacts::visibility, Required),
    field("inaccessible", &ScopeIndexFacts::inaccessible, Required),
    field("diagnostics", &ScopeIndexFacts::diagnostics, Required),
    field("complete", &ScopeIndexFacts::complete, Required),
    field("completeness", &ScopeIndexFacts::completeness, Required));

}  // namespace

ReadResult read_into(json::Reader& reader, ScopeOwnershipRoot& out) {
  return json::read_fields(reader, kOwnershipRootFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeResource& out) {
  return json::read_fields(reader, kResourceFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeMacroMetadata& out) {
  return json::read_fields(reader, kMacroMetadataFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeEnumMember& out) {
  return json::read_fields(reader, kEnumMemberFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeEnumMetadata& out) {
  return json::read_fields(reader, kEnumMetadataFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeConstantMetadata& out) {
  return json::read_fields(reader, kConstantMetadataFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeDeclarationMetadata& out) {
  return json::read_fields(reader, kDeclarationMetadataFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeDeclaration& out) {
  return json::read_fields(reader, kDeclarationFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeUsage& out) {
  return json::read_fields(reader, kUsageFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeGrant& out) {
  return json::read_fields(reader, kGrantFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeVisibility& out) {
  return json::read_fields(reader, kVisibilityFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeInaccessible& out) {
  return json::read_fields(reader, kInaccessibleFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeDiagnostic& out) {
  return json::read_fields(reader, kDiagnosticFields, out);
}
ReadResult read_into(json::Reader& reader, ScopeCompleteness& out) {
  return json::read_fields(reader, kCompletenessFields, out);
}
// Reading the whole index applies kIndexFields, whose array and object members are filled by the
// overloads above.
ReadResult read_into(json::Reader& reader, ScopeIndexFacts& out) {
  return json::read_fields(reader, kIndexFields, out);
}

}  // namespace rilo
