/*
 * Converts faults and evaluate responses to and from JSON. Writing goes through field tables: a
 * fault is appended flat in declared or sorted key order, and a response's buffer is reserved once
 * from an estimate. Reading takes one of two paths. A strict reader accepts keys in any order; a
 * canonical reader expects the exact sorted form without spaces and answers false on anything
 * else. Both reuse texts where they can, taking the previous fault's path and the known texts of
 * the fault's rule instead of making copies.
 */
#include "rilo/records/fault_json.h"

#include <algorithm>
#include <concepts>
#include <type_traits>

#include "base/pass_error.h"
#include "json/canonical_cursor.h"
#include "json/record_fields.h"

namespace rilo {
namespace {

using json::field;
using json::record_fields;
using enum json::Presence;

// Faults read back (cache files, custom-host answers) must carry every key.
constexpr auto kFaultFields = record_fields(
    field("code", &Fault::code, Required),
    field("path", &Fault::path, Required),
    field("line", &Fault::line, Required),
    field("column", &Fault::column, Required),
    field("message", &Fault::message, Required),
    field("remediation", &Fault::remediation, Required));

// Written in declared order, so a response starts with version and ends with the fingerprint.
constexpr auto kResponseFields = record_fields(
    field("version", &EvaluateResponse::version),
    field("faults", &EvaluateResponse::faults),
    field("evaluated_models", &EvaluateResponse::evaluated_models),
    field("cache_hits", &EvaluateResponse::cache_hits),
    field("cache_misses", &EvaluateResponse::cache_misses),
    field("ruleset_fingerprint", &EvaluateResponse::ruleset_fingerprint));

}  // namespace

// The key order has no bearing on a text, which is always a plain JSON string.
void write_json(json::Writer& writer, const FaultText& text, KeyOrder) { writer.string(text); }

std::expected<void, json::Error> read_into(json::Reader& reader, FaultText& out) {
  ASSIGN_OR_RETURN(const std::string_view text, reader.read_string_view());
  // A new FaultText is built from the view without sharing; read_faults_into shares texts instead.
  out = FaultText(text);
  return {};
}

// The key order is a template argument, so the branch picks one of two instantiations, and either
// appends the record directly to the writer's output.
void write_json(json::Writer& writer, const Fault& fault, KeyOrder order) {
  writer.write_value([&](std::string& out) {
    if (order == KeyOrder::Sorted) {
      json::append_flat_record<kFaultFields, KeyOrder::Sorted>(out, fault);
    } else {
      json::append_flat_record<kFaultFields, KeyOrder::Declared>(out, fault);
    }
  });
}

// Every fault is written in the same key order; an empty span gives an empty array.
void write_json(json::Writer& writer, std::span<const Fault> faults, KeyOrder order) {
  writer.begin_array();
  for (const Fault& fault : faults) write_json(writer, fault, order);
  writer.end_array();
}

void write_json(json::Writer& writer, const EvaluateResponse& response) {
  json::write_fields(writer, kResponseFields, response, KeyOrder::Declared);
}

std::string fault_to_json(const Fault& fault) {
  std::string out;
  json::Writer writer(out);
  write_json(writer, fault);
  return out;
}

// Appends after whatever `out` already holds rather than replacing it.
void append_faults_json(std::string& out, std::span<const Fault> faults, KeyOrder order) {
  json::Writer writer(out);
  write_json(writer, faults, order);
}

std::string faults_to_json(std::span<const Fault> faults) {
  std::string out;
  append_faults_json(out, faults);
  return out;
}

namespace {

// Counts base-10 digits: 0 and 9 give 1, 10 gives 2, and the largest uint64_t gives 20.
size_t decimal_digits(uint64_t value) {
  size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// The response's buffer is sized once, from its faults with room for the few escapes
// their texts may need: a buffer that grows by doubling is copied on every step and
// may end twice as large as its text, and the response is the largest thing an
// evaluation makes last.
size_t response_size_estimate(const EvaluateResponse& response) {
  constexpr size_t kFaultFraming = json::framing_bytes(kFaultFields) + 8;  // + quotes, comma
  // Starts from the response framing, four numbers of at most 20 digits each, and the fingerprint
  // with its quotes.
  size_t bytes = json::framing_bytes(kResponseFields) + 4 * 20 + 2 +
                 response.ruleset_fingerprint.size() + 2;
  // A fault is written into room for its worst case, so the room of the largest one is
  // added: the last fault written must not find the buffer short.
  size_t largest_room = 0;
  for (const Fault& fault : response.faults) {
    const size_t texts =
        fault.code.size() + fault.path.size() + fault.message.size() + fault.remediation.size();
    // The exact size of a fault whose texts need no escapes: framing, raw texts and the digits of
    // its position.
    bytes += kFaultFraming + texts + decimal_digits(fault.line) + decimal_digits(fault.column);
    largest_room = std::max(largest_room, kFaultFraming + json::string_room(texts) +
                                              2 * json::kNumberRoom);
  }
  // One thirty-second extra covers escapes; for example, 3,200 bytes of faults with a largest room
  // of 600 reserve 3,200 + 100 + 600 = 3,900.
  return bytes + bytes / 32 + largest_room;
}

}  // namespace

std::string response_to_json(const EvaluateResponse& response) {
  std::string out;
  out.reserve(response_size_estimate(response));
  json::Writer writer(out);
  write_json(writer, response);
  return out;
}

// The strict reader: every key of kFaultFields is required, and no text is shared.
std::expected<void, json::Error> read_into(json::Reader& reader, Fault& out) {
  return json::read_fields(reader, kFaultFields, out);
}

std::expected<Fault, json::Error> read_fault(json::Reader& reader) {
  Fault fault;
  RETURN_IF_ERROR(read_into(reader, fault));
  return fault;
}

// No known texts are passed, so only equal paths of consecutive faults are shared.
std::expected<std::vector<Fault>, json::Error> read_faults(json::Reader& reader) {
  std::vector<Fault> faults;
  RETURN_IF_ERROR(read_faults_into(reader, faults));
  return faults;
}

namespace {

// Reads one fault strictly, as read_into does; a text equal to its candidate (the path of
// the fault before, the texts of the fault's rule once its code is read) takes the
// candidate's own text, so no copy is made.
std::expected<void, json::Error> read_fault_sharing(json::Reader& reader, Fault& out,
                                                    const FaultText* previous_path,
                                                    const KnownFaultTexts* known) {
  // Empty until the code is read, so a message or remediation that comes before the code has no
  // rule candidate and is copied.
  KnownFaultTexts::RuleTexts rule;
  return json::read_record(reader, kFaultFields.keys, [&](unsigned slot) {
    return json::visit_member(kFaultFields, slot,
                              [&](const auto& row) -> std::expected<void, json::Error> {
      // Text members are read as views and compared with their candidate; the numeric members use
      // their ordinary reader.
      auto& value = out.*row.member;
      if constexpr (std::same_as<std::remove_cvref_t<decltype(value)>, FaultText>) {
        ASSIGN_OR_RETURN(const std::string_view text, reader.read_string_view());
        const FaultText* same = nullptr;
        if (row.member == &Fault::path) {
          same = previous_path;
        } else if (row.member == &Fault::message) {
          same = rule.message.text;
        } else if (row.member == &Fault::remediation) {
          same = rule.remediation.text;
        }
        // An equal text takes the candidate's own FaultText, so nothing is copied; any other text
        // becomes a new FaultText.
        value = same != nullptr && *same == text ? *same : FaultText(text);
        // The rule's known texts are looked up by the code just read and serve the keys that
        // follow in this object.
        if (row.member == &Fault::code && known != nullptr) rule = known->rule(text);
        return {};
      } else {
        return read_into(reader, value);
      }
    });
  });
}

}  // namespace

std::expected<void, json::Error> read_faults_into(json::Reader& reader, std::vector<Fault>& out,
                                                  const KnownFaultTexts* known) {
  return json::read_array(reader, [&]() -> std::expected<void, json::Error> {
    // The candidate path is the last fault in `out`, even one appended before this call; the first
    // fault into an empty list has no candidate.
    const FaultText* previous_path = out.empty() ? nullptr : &out.back().path;
    Fault fault;
    RETURN_IF_ERROR(read_fault_sharing(reader, fault, previous_path, known));
    out.push_back(std::move(fault));
    return {};
  });
}

namespace {

// One text of a canonical fault: the known one when its JSON form stands next, else the
// text read.
bool canonical_text(json::CanonicalCursor& cursor, KnownFaultTexts::Known known,
                    std::string& scratch, FaultText& out) {
  // The known JSON form is tried as a literal first; the string is decoded into scratch only when
  // it does not match.
  if (known.text != nullptr && cursor.literal(known.quoted)) {
    out = *known.text;
    return true;
  }
  std::string_view text;
  if (!cursor.string(scratch, text)) return false;
  out = FaultText(text);
  return true;
}

// read_canonical_fault spells the keys out in their sorted order.
static_assert(kFaultFields.keys[kFaultFields.sorted[0]].key == "code" &&
              kFaultFields.keys[kFaultFields.sorted[1]].key == "column" &&
              kFaultFields.keys[kFaultFields.sorted[2]].key == "line" &&
              kFaultFields.keys[kFaultFields.sorted[3]].key == "message" &&
              kFaultFields.keys[kFaultFields.sorted[4]].key == "path" &&
              kFaultFields.keys[kFaultFields.sorted[5]].key == "remediation");

// The code is read first and never shared, because it selects the rule whose texts are candidates
// for message and remediation. The keys then follow in sorted order with no spaces, as the
// static_assert above fixes.
bool read_canonical_fault(json::CanonicalCursor& cursor, Fault& fault,
                          KnownFaultTexts::Known previous_path, const KnownFaultTexts* known,
                          std::string& scratch) {
  if (!cursor.literal("{\"code\":") || !canonical_text(cursor, {}, scratch, fault.code)) {
    return false;
  }
  // Without known texts both rule candidates are empty, so message and remediation are always
  // decoded.
  const KnownFaultTexts::RuleTexts rule = known != nullptr ? known->rule(fault.code)
                                                           : KnownFaultTexts::RuleTexts{};
  return cursor.literal(",\"column\":") && cursor.number(fault.column) &&
         cursor.literal(",\"line\":") && cursor.number(fault.line) &&
         cursor.literal(",\"message\":") &&
         canonical_text(cursor, rule.message, scratch, fault.message) &&
         cursor.literal(",\"path\":") &&
         canonical_text(cursor, previous_path, scratch, fault.path) &&
         cursor.literal(",\"remediation\":") &&
         canonical_text(cursor, rule.remediation, scratch, fault.remediation) &&
         cursor.literal("}");
}

}  // namespace

bool read_canonical_faults(std::string_view text, std::vector<Fault>& out,
                           const KnownFaultTexts* known) {
  // Faults already in `out` are kept; only those appended by this call are removed on failure.
  const size_t first = out.size();
  json::CanonicalCursor cursor(text);
  bool read = cursor.literal("[");
  // The path of the fault before, in JSON form.
  std::string previous_quoted;
  std::string scratch;
  // For "[]" `more` starts false, so the array only has to be followed by the end of the text.
  for (bool more = read && !cursor.literal("]"); read && more;) {
    const KnownFaultTexts::Known previous_path{
        out.size() > first ? &out.back().path : nullptr, previous_quoted};
    Fault fault;
    read = read_canonical_fault(cursor, fault, previous_path, known, scratch);
    if (!read) break;
    // The quoted path is rebuilt only when the path changes; for example, ten faults in one file
    // encode it once.
    if (previous_path.text == nullptr || !previous_path.text->is_same_text(fault.path)) {
      previous_quoted.clear();
      json::append_string(previous_quoted, fault.path);
    }
    out.push_back(std::move(fault));
    // A fault must be followed either by a comma and another fault or by the closing bracket.
    more = cursor.literal(",");
    if (!more) read = cursor.literal("]");
  }
  // Any mismatch, or text left after the array, shrinks `out` back to its size on entry and
  // answers false.
  if (!read || !cursor.at_end()) {
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    return false;
  }
  return true;
}

// Parses a whole document as one fault array through the strict reader.
std::expected<std::vector<Fault>, json::Error> read_faults(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) { return read_faults(reader); });
}

}  // namespace rilo
