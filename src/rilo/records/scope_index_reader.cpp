#include <string>

#include "json/fields.h"
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"

namespace rilo {

using json::read_into;

ReadResult read_into(json::Reader& reader, ScopeOwnershipRoot& out) {
  static constexpr json::Field kFields[] = {{"path", 0, true}, {"resource_kind", 1}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.path);
      case 1: return read_into(reader, out.resource_kind);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeResource& out) {
  static constexpr json::Field kFields[] = {
      {"identity", 0, true}, {"kind", 1, true},           {"name", 2, true},
      {"path", 3, true},     {"ownership_root", 4, true}, {"ownership_root_kind", 5}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.identity);
      case 1: return read_into(reader, out.kind);
      case 2: return read_into(reader, out.name);
      case 3: return read_into(reader, out.path);
      case 4: return read_into(reader, out.ownership_root);
      case 5: return read_into(reader, out.ownership_root_kind);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeMacroMetadata& out) {
  static constexpr json::Field kFields[] = {
      {"parameters", 0, true}, {"dependencies", 1, true}, {"source_digest", 2, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.parameters);
      case 1: return read_into(reader, out.dependencies);
      case 2: return read_into(reader, out.source_digest);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeEnumMember& out) {
  static constexpr json::Field kFields[] = {{"name", 0, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    if (slot == 0) return read_into(reader, out.name);
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeEnumMetadata& out) {
  static constexpr json::Field kFields[] = {{"members", 0, true}, {"scalar_type", 1, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.members);
      case 1: return read_into(reader, out.scalar_type);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeConstantMetadata& out) {
  static constexpr json::Field kFields[] = {{"logical_type", 0, true},
                                            {"collection_kind", 1},
                                            {"item_count", 2},
                                            {"nullable", 3, true},
                                            {"render_as", 4}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.logical_type);
      case 1: return read_into(reader, out.collection_kind);
      case 2: return read_into(reader, out.item_count);
      case 3: return read_into(reader, out.nullable);
      case 4: return read_into(reader, out.render_as);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeDeclarationMetadata& out) {
  static constexpr json::Field kFields[] = {{"macro", 0}, {"enum", 1}, {"constant", 2}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.macro);
      case 1: return read_into(reader, out.enum_);
      case 2: return read_into(reader, out.constant);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeDeclaration& out) {
  static constexpr json::Field kFields[] = {
      {"identity", 0, true},
      {"kind", 1, true},
      {"name", 2, true},
      {"owner", 3},
      {"path", 4, true},
      {"line", 5, true},
      {"column", 6, true},
      {"scope", 7, true},
      {"role", 8},
      {"visibility", 9},
      {"role_root", 10},
      {"bucket_path", 11},
      {"ownership_root", 12, true},
      {"owning_path", 13},
      {"metadata", 14, true},
  };
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.identity);
      case 1: return read_into(reader, out.kind);
      case 2: return read_into(reader, out.name);
      case 3: return read_into(reader, out.owner);
      case 4: return read_into(reader, out.path);
      case 5: return read_into(reader, out.line);
      case 6: return read_into(reader, out.column);
      case 7: return read_into(reader, out.scope);
      case 8: return read_into(reader, out.role);
      case 9: return read_into(reader, out.visibility);
      case 10: return read_into(reader, out.role_root);
      case 11: return read_into(reader, out.bucket_path);
      case 12: return read_into(reader, out.ownership_root);
      case 13: return read_into(reader, out.owning_path);
      case 14: return read_into(reader, out.metadata);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeUsage& out) {
  static constexpr json::Field kFields[] = {{"consumer", 0, true},
                                            {"declaration", 1, true},
                                            {"kind", 2, true},
                                            {"through", 3},
                                            {"enum_member", 4}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.consumer);
      case 1: return read_into(reader, out.declaration);
      case 2: return read_into(reader, out.kind);
      case 3: return read_into(reader, out.through);
      case 4: return read_into(reader, out.enum_member);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeGrant& out) {
  static constexpr json::Field kFields[] = {
      {"resource", 0, true}, {"declaration", 1, true}, {"through", 2, true}, {"kind", 3, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.resource);
      case 1: return read_into(reader, out.declaration);
      case 2: return read_into(reader, out.through);
      case 3: return read_into(reader, out.kind);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeVisibility& out) {
  static constexpr json::Field kFields[] = {
      {"resource", 0, true}, {"declaration", 1, true}, {"reason", 2, true}, {"through", 3}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.resource);
      case 1: return read_into(reader, out.declaration);
      case 2: return read_into(reader, out.reason);
      case 3: return read_into(reader, out.through);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeInaccessible& out) {
  static constexpr json::Field kFields[] = {
      {"resource", 0, true}, {"declaration", 1, true}, {"reason", 2, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.resource);
      case 1: return read_into(reader, out.declaration);
      case 2: return read_into(reader, out.reason);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeDiagnostic& out) {
  static constexpr json::Field kFields[] = {
      {"code", 0, true}, {"message", 1, true}, {"severity", 2, true}, {"path", 3},
      {"line", 4},       {"column", 5},        {"declaration", 6},    {"resource", 7}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.code);
      case 1: return read_into(reader, out.message);
      case 2: return read_into(reader, out.severity);
      case 3: return read_into(reader, out.path);
      case 4: return read_into(reader, out.line);
      case 5: return read_into(reader, out.column);
      case 6: return read_into(reader, out.declaration);
      case 7: return read_into(reader, out.resource);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, ScopeCompleteness& out) {
  static constexpr json::Field kFields[] = {
      {"discovery", 0, true},     {"static_visibility", 1, true}, {"runtime_usage", 2, true},
      {"relationships", 3, true}, {"placement", 4, true},         {"promotion_impact", 5, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.discovery);
      case 1: return read_into(reader, out.static_visibility);
      case 2: return read_into(reader, out.runtime_usage);
      case 3: return read_into(reader, out.relationships);
      case 4: return read_into(reader, out.placement);
      case 5: return read_into(reader, out.promotion_impact);
    }
    detail::bad_slot(slot);
  });
}

namespace {

// The version is checked the moment it is read, before the rest of the index.
ReadResult read_schema_version(json::Reader& reader, uint32_t& out) {
  auto kind = reader.peek();
  if (!kind) return std::unexpected(kind.error());
  const size_t start = reader.offset();
  if (auto ok = read_into(reader, out); !ok) return ok;
  if (out == kScopeIndexSchemaVersion) return {};
  return std::unexpected(reader.error_at(
      start, "unsupported scope metadata schema version " + std::to_string(out) + "; expected " +
                 std::to_string(kScopeIndexSchemaVersion)));
}

}  // namespace

ReadResult read_into(json::Reader& reader, ScopeIndexFacts& out) {
  static constexpr json::Field kFields[] = {
      {"schema_version", 0, true}, {"ownership_roots", 1, true}, {"resources", 2, true},
      {"declarations", 3, true},   {"usages", 4, true},          {"grants", 5, true},
      {"visibility", 6, true},     {"inaccessible", 7, true},    {"diagnostics", 8, true},
      {"complete", 9, true},       {"completeness", 10, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_schema_version(reader, out.schema_version);
      case 1: return read_into(reader, out.ownership_roots);
      case 2: return read_into(reader, out.resources);
      case 3: return read_into(reader, out.declarations);
      case 4: return read_into(reader, out.usages);
      case 5: return read_into(reader, out.grants);
      case 6: return read_into(reader, out.visibility);
      case 7: return read_into(reader, out.inaccessible);
      case 8: return read_into(reader, out.diagnostics);
      case 9: return read_into(reader, out.complete);
      case 10: return read_into(reader, out.completeness);
    }
    detail::bad_slot(slot);
  });
}

}  // namespace rilo
