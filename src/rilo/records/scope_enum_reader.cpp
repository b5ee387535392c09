/*
 * Reads each scope-index enumeration from its JSON name. detail::read_enum_into looks the string
 * up in the enumeration's name table and casts the position it finds to the enumeration, so each
 * table must list its names in declaration order.
 */
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"

namespace rilo {

// For example, "audit" sits at position 5 of kResourceKindNames and reads as ResourceKind::Audit.
ReadResult read_into(json::Reader& reader, ResourceKind& out) {
  return detail::read_enum_into(reader, kResourceKindNames, out);
}
ReadResult read_into(json::Reader& reader, DeclarationKind& out) {
  return detail::read_enum_into(reader, kDeclarationKindNames, out);
}
ReadResult read_into(json::Reader& reader, ScopeKind& out) {
  return detail::read_enum_into(reader, kScopeKindNames, out);
}
ReadResult read_into(json::Reader& reader, UsageKind& out) {
  return detail::read_enum_into(reader, kUsageKindNames, out);
}
ReadResult read_into(json::Reader& reader, GrantKind& out) {
  return detail::read_enum_into(reader, kGrantKindNames, out);
}
ReadResult read_into(json::Reader& reader, VisibilityReason& out) {
  return detail::read_enum_into(reader, kVisibilityReasonNames, out);
}
ReadResult read_into(json::Reader& reader, InaccessibleReason& out) {
  return detail::read_enum_into(reader, kInaccessibleReasonNames, out);
}
// A code reads only in its exact spelling, such as "S007"; any other name is an unknown-value
// error.
ReadResult read_into(json::Reader& reader, ScopeDiagnosticCode& out) {
  return detail::read_enum_into(reader, kScopeDiagnosticCodeNames, out);
}
ReadResult read_into(json::Reader& reader, DiagnosticSeverity& out) {
  return detail::read_enum_into(reader, kDiagnosticSeverityNames, out);
}

}  // namespace rilo
