/*
 * Reads the model records from JSON by hand. Each reader lists the keys it accepts in a static
 * table, each with a slot number, and json::read_record calls the lambda with the slot of every
 * key it meets. The lambda's switch then reads that member through the read_into overload for its
 * type. The using-declaration brings json's read_into overloads into scope beside the rilo ones
 * here, so a call on any member resolves to either. Slot numbers and switch cases must agree: a
 * slot the switch lacks falls through to detail::bad_slot.
 */
#include "json/fields.h"
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"

namespace rilo {

using json::read_into;

ReadResult read_into(json::Reader& reader, Reference& out) {
  // Slots 0 to 2 follow the table order; a new key needs both an entry here and a case with the
  // same slot below.
  static constexpr json::Field kFields[] = {{"ref_kind", 0}, {"ref_name", 1}, {"ref_package", 2}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.ref_kind);
      case 1: return read_into(reader, out.ref_name);
      case 2: return read_into(reader, out.ref_package);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, Column& out) {
  // `data_type` is another spelling of `type`: sharing the slot makes both a repeat.
  static constexpr json::Field kFields[] = {
      {"name", 0}, {"type", 1}, {"data_type", 1}, {"nullable", 2}, {"audit_count", 3}};
  // Five keys map to four slots, so the switch has no case for `data_type`: slot 1 reads either
  // spelling into out.type.
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.name);
      case 1: return read_into(reader, out.type);
      case 2: return read_into(reader, out.nullable);
      case 3: return read_into(reader, out.audit_count);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, DeclarationMember& out) {
  static constexpr json::Field kFields[] = {{"name", 0}, {"value", 1}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.name);
      case 1: return read_into(reader, out.value);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, Declaration& out) {
  static constexpr json::Field kFields[] = {{"name", 0},  {"relative_path", 1}, {"members", 2},
                                            {"value", 3}, {"value_type", 4},    {"render_as", 5}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.name);
      case 1: return read_into(reader, out.relative_path);
      case 2: return read_into(reader, out.members);
      case 3: return read_into(reader, out.value);
      case 4: return read_into(reader, out.value_type);
      case 5: return read_into(reader, out.render_as);
    }
    detail::bad_slot(slot);
  });
}

// Each slot equals its entry's position, and the switch lists the cases in that same order, so a
// case missed after adding a field to Model shows up as a gap.
ReadResult read_into(json::Reader& reader, Model& out) {
  static constexpr json::Field kFields[] = {
      {"name", 0},
      {"relative_path", 1},
      {"query_sql", 2},
      {"authored_sql", 3},
      {"config", 4},
      {"references", 5},
      {"columns", 6},
      {"enum_columns", 7},
      {"enum_declarations", 8},
      {"constant_declarations", 9},
      {"declared_audit_count", 10},
      {"targeting_test_count", 11},
  };
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.name);
      case 1: return read_into(reader, out.relative_path);
      case 2: return read_into(reader, out.query_sql);
      case 3: return read_into(reader, out.authored_sql);
      case 4: return read_into(reader, out.config);
      case 5: return read_into(reader, out.references);
      case 6: return read_into(reader, out.columns);
      case 7: return read_into(reader, out.enum_columns);
      case 8: return read_into(reader, out.enum_declarations);
      case 9: return read_into(reader, out.constant_declarations);
      case 10: return read_into(reader, out.declared_audit_count);
      case 11: return read_into(reader, out.targeting_test_count);
    }
    detail::bad_slot(slot);
  });
}

}  // namespace rilo
