/*
 * Reads custom rules and host specs by hand. A static table maps each JSON key to a slot number
 * and a required flag. read_record calls back with the slot of each key it meets, and a switch
 * routes that slot to the member's reader. Slot numbers in the table must agree with the switch
 * cases; a slot with no case reaches detail::bad_slot.
 */
#include "json/fields.h"
#include "rilo/records/read_support.h"
#include "rilo/records/record_reader.h"

namespace rilo {

using json::read_into;

ReadResult read_into(json::Reader& reader, CustomRule& out) {
  // Slots 0 to 13 follow the struct's member order, and the true flag marks the keys that must be
  // present.
  static constexpr json::Field kFields[] = {
      {"code", 0, true},
      {"family", 1, true},
      {"slug", 2, true},
      {"message", 3, true},
      {"remediation", 4, true},
      {"enabled_by_default", 5},
      {"implementation_fingerprint", 6, true},
      {"source", 7},
      {"source_line", 8},
      {"source_column", 9},
      {"owner", 10},
      {"project_wide", 11},
      {"check_name", 12},
      {"test_case_count", 13},
  };
  // The callback captures `out` by reference, so each member is written in place as its key is
  // read.
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.code);
      case 1: return read_into(reader, out.family);
      case 2: return read_into(reader, out.slug);
      case 3: return read_into(reader, out.message);
      case 4: return read_into(reader, out.remediation);
      case 5: return read_into(reader, out.enabled_by_default);
      case 6: return read_into(reader, out.implementation_fingerprint);
      case 7: return read_into(reader, out.source);
      case 8: return read_into(reader, out.source_line);
      case 9: return read_into(reader, out.source_column);
      case 10: return read_into(reader, out.owner);
      case 11: return read_into(reader, out.project_wide);
      case 12: return read_into(reader, out.check_name);
      case 13: return read_into(reader, out.test_case_count);
    }
    // Reached only when read_record passes a slot outside the cases above.
    detail::bad_slot(slot);
  });
}

ReadResult read_into(json::Reader& reader, CustomHostSpec& out) {
  // All five host keys carry the required flag, so a missing key fails the read.
  static constexpr json::Field kFields[] = {{"program", 0, true},
                                            {"arguments", 1, true},
                                            {"timeout_millis", 2, true},
                                            {"runtime_version", 3, true},
                                            {"payload", 4, true}};
  return json::read_record(reader, kFields, [&](unsigned slot) -> ReadResult {
    switch (slot) {
      case 0: return read_into(reader, out.program);
      case 1: return read_into(reader, out.arguments);
      case 2: return read_into(reader, out.timeout_millis);
      case 3: return read_into(reader, out.runtime_version);
      case 4: return read_into(reader, out.payload);
    }
    detail::bad_slot(slot);
  });
}

}  // namespace rilo
