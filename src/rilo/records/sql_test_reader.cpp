/*
 * Reads SQL test parameters, parameter values, tested resources, tests and scenarios from JSON.
 * Each reader declares a table that maps each key to a slot number, with a true third value on
 * some keys, and passes it to json::read_record. It also passes a lambda that, given the slot of
 * the key being read, fills the matching member through another read_into. Enum members go through
 * detail::read_enum_into with their name tables. Nested records resolve to the overloads in this
 * file. Other member types resolve to json::read_into, which the using-declaration brings into
 * scope.
 */
#include "json/fields.h"
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"

namespace rilo {

using json::read_into;

ReadResult read_into(json::Reader& reader, SqlTestMode& out) {
  return detail::read_enum_into(reader, kSqlTestModeNames, out);
}

ReadResult read_into(json::Reader& reader, DirectTestResourceKind& out) {
  return detail::read_enum_into(reader, kDirectTestResourceKindNames, out);
}

ReadResult read_into(json::Reader& reader, SqlTestParameterFact& out) {
  // Each slot number must equal a case label in the switch below. A slot paired with the wrong
  // case fills the wrong member.
  static constexpr json::Field kFields[] = {
      {"name", 0, true}, {"type", 1, true}, {"nullable", 2, true}};
  // The lambda captures reader and out by reference, so each case reads from the same stream
  // position into the caller's record.
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.name);
      case 1: return read_into(reader, out.type);
      case 2: return read_into(reader, out.nullable);
    }
    // Only a slot that kFields lists but the switch has no case for ends up here.
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, SqlTestParameterValueFact& out) {
  // A `null` value counts as given.
  static constexpr json::Field kFields[] = {
      {"name", 0, true}, {"type", 1, true}, {"value", 2, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.name);
      case 1: return read_into(reader, out.type);
      case 2: return read_into(reader, out.value);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, TestedResource& out) {
  // Both keys carry the true flag.
  static constexpr json::Field kFields[] = {{"kind", 0, true}, {"name", 1, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.kind);
      case 1: return read_into(reader, out.name);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, SqlTestFact& out) {
  // Slots 4 to 10 lack the true flag; the other ten slots carry it. Slots run 0 to 16 in key
  // order, matching the case labels one for one.
  static constexpr json::Field kFields[] = {
      {"source_path", 0, true},
      {"ownership_root", 1, true},
      {"block_index", 2, true},
      {"name", 3, true},
      {"explicit_name", 4},
      {"parent_name", 5},
      {"case_name", 6},
      {"case_index", 7},
      {"case_fingerprint", 8},
      {"parameter_schema", 9},
      {"parameters", 10},
      {"mode", 11, true},
      {"expected_model_names", 12, true},
      {"assertion_names", 13, true},
      {"assertion_target_model_names", 14, true},
      {"target_model_names", 15, true},
      {"tested_resources", 16, true},
  };
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.source_path);
      case 1: return read_into(reader, out.ownership_root);
      case 2: return read_into(reader, out.block_index);
      case 3: return read_into(reader, out.name);
      case 4: return read_into(reader, out.explicit_name);
      case 5: return read_into(reader, out.parent_name);
      case 6: return read_into(reader, out.case_name);
      case 7: return read_into(reader, out.case_index);
      case 8: return read_into(reader, out.case_fingerprint);
      case 9: return read_into(reader, out.parameter_schema);
      case 10: return read_into(reader, out.parameters);
      // Resolves to the SqlTestMode overload above, so the mode is parsed from its name.
      case 11: return read_into(reader, out.mode);
      case 12: return read_into(reader, out.expected_model_names);
      case 13: return read_into(reader, out.assertion_names);
      case 14: return read_into(reader, out.assertion_target_model_names);
      case 15: return read_into(reader, out.target_model_names);
      case 16: return read_into(reader, out.tested_resources);
    }
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, SqlScenarioFact& out) {
  // Only slot 3, description, lacks the true flag.
  static constexpr json::Field kFields[] = {
      {"source_path", 0, true},
      {"ownership_root", 1, true},
      {"name", 2, true},
      {"description", 3},
      {"expected_model_names", 4, true},
      {"assertion_names", 5, true},
      {"assertion_target_model_names", 6, true},
      {"target_model_names", 7, true},
  };
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.source_path);
      case 1: return read_into(reader, out.ownership_root);
      case 2: return read_into(reader, out.name);
      case 3: return read_into(reader, out.description);
      case 4: return read_into(reader, out.expected_model_names);
      case 5: return read_into(reader, out.assertion_names);
      case 6: return read_into(reader, out.assertion_target_model_names);
      case 7: return read_into(reader, out.target_model_names);
    }
    // A slot from kFields with no case in the switch ends here, as in the other readers.
    detail::bad_slot(slot);
  });
}

}  // namespace rilo
