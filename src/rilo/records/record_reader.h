// Strict readers of the request records: each reads one JSON value at the reader's
// cursor. Unknown, repeated and missing required keys, wrong types, out-of-range
// integers and unknown enumeration values are errors that name the key or value.
#pragma once

#include <expected>
#include <vector>

#include "json/fields.h"
#include "json/reader.h"
#include "rilo/records/custom_rule.h"
#include "rilo/records/model.h"
#include "rilo/records/scope_index.h"
#include "rilo/records/sql_test.h"

namespace rilo {

using ReadResult = std::expected<void, json::Error>;

ReadResult read_into(json::Reader& reader, Reference& out);
ReadResult read_into(json::Reader& reader, Column& out);
ReadResult read_into(json::Reader& reader, DeclarationMember& out);
ReadResult read_into(json::Reader& reader, Declaration& out);
ReadResult read_into(json::Reader& reader, Model& out);

ReadResult read_into(json::Reader& reader, SqlTestMode& out);
ReadResult read_into(json::Reader& reader, DirectTestResourceKind& out);
ReadResult read_into(json::Reader& reader, SqlTestParameterFact& out);
ReadResult read_into(json::Reader& reader, SqlTestParameterValueFact& out);
ReadResult read_into(json::Reader& reader, TestedResource& out);
ReadResult read_into(json::Reader& reader, SqlTestFact& out);
ReadResult read_into(json::Reader& reader, SqlScenarioFact& out);

ReadResult read_into(json::Reader& reader, CustomRule& out);
ReadResult read_into(json::Reader& reader, CustomHostSpec& out);

ReadResult read_into(json::Reader& reader, ResourceKind& out);
ReadResult read_into(json::Reader& reader, DeclarationKind& out);
ReadResult read_into(json::Reader& reader, ScopeKind& out);
ReadResult read_into(json::Reader& reader, UsageKind& out);
ReadResult read_into(json::Reader& reader, GrantKind& out);
ReadResult read_into(json::Reader& reader, VisibilityReason& out);
ReadResult read_into(json::Reader& reader, InaccessibleReason& out);
ReadResult read_into(json::Reader& reader, ScopeDiagnosticCode& out);
ReadResult read_into(json::Reader& reader, DiagnosticSeverity& out);
ReadResult read_into(json::Reader& reader, ScopeOwnershipRoot& out);
ReadResult read_into(json::Reader& reader, ScopeResource& out);
ReadResult read_into(json::Reader& reader, ScopeMacroMetadata& out);
ReadResult read_into(json::Reader& reader, ScopeEnumMember& out);
ReadResult read_into(json::Reader& reader, ScopeEnumMetadata& out);
ReadResult read_into(json::Reader& reader, ScopeConstantMetadata& out);
ReadResult read_into(json::Reader& reader, ScopeDeclarationMetadata& out);
ReadResult read_into(json::Reader& reader, ScopeDeclaration& out);
ReadResult read_into(json::Reader& reader, ScopeUsage& out);
ReadResult read_into(json::Reader& reader, ScopeGrant& out);
ReadResult read_into(json::Reader& reader, ScopeVisibility& out);
ReadResult read_into(json::Reader& reader, ScopeInaccessible& out);
ReadResult read_into(json::Reader& reader, ScopeDiagnostic& out);
ReadResult read_into(json::Reader& reader, ScopeCompleteness& out);
// A `schema_version` other than 2 stops the reader as soon as it is read.
ReadResult read_into(json::Reader& reader, ScopeIndexFacts& out);

// Arrays of records are read by json's array reader, in their given order.

}  // namespace rilo
