// The JSON form of faults and of the evaluate response: compact, keys in declaration
// order. Faults read back (cache files, custom-host answers) must carry exactly the
// six keys.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/reader.h"
#include "json/writer.h"
#include "rilo/records/fault.h"
#include "rilo/records/record_writer.h"

namespace rilo {

void write_json(json::Writer& writer, const FaultText& text, KeyOrder order);
// Reads a string into an owned text.
std::expected<void, json::Error> read_into(json::Reader& reader, FaultText& out);

// Declared order is the JSON form of a fault; sorted order is its canonical form, as
// cache files hold it.
void write_json(json::Writer& writer, const Fault& fault, KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, std::span<const Fault> faults,
                KeyOrder order = KeyOrder::Declared);
void write_json(json::Writer& writer, const EvaluateResponse& response);

std::string fault_to_json(const Fault& fault);
void append_faults_json(std::string& out, std::span<const Fault> faults,
                        KeyOrder order = KeyOrder::Declared);
std::string faults_to_json(std::span<const Fault> faults);
std::string response_to_json(const EvaluateResponse& response);

// Strict: all six keys required, no others, line and column unsigned 64-bit.
std::expected<void, json::Error> read_into(json::Reader& reader, Fault& out);
std::expected<Fault, json::Error> read_fault(json::Reader& reader);
std::expected<std::vector<Fault>, json::Error> read_faults(json::Reader& reader);
// Texts a reader of faults may meet again: a fault read whose text equals one of them
// refers to it instead of keeping a copy of its own, as a fault a rule made would.
struct KnownFaultTexts {
  // A text with its JSON form (quotes and escapes as the writer writes them), which is
  // matched against the bytes read, so that a known text is never decoded.
  struct Known {
    const FaultText* text = nullptr;
    std::string_view quoted;
  };
  // The message and remediation of the rule with a code, or nulls.
  struct RuleTexts {
    Known message;
    Known remediation;
  };
  std::function<RuleTexts(std::string_view code)> rule;
};

// Appends the faults of an array to `out`; on an error, some may have been appended.
// Each fault shares the path of the fault before it in the same array when the two are
// equal, and, when `known` is given, its rule's texts when they are equal.
std::expected<void, json::Error> read_faults_into(json::Reader& reader, std::vector<Fault>& out,
                                                  const KnownFaultTexts* known = nullptr);
// The same for an array written by append_faults_json in sorted key order (as the cache
// writes it), read by matching bytes: false, with nothing appended, when the text is in
// any other form or holds a text other than plain ASCII and not a known one; the
// strict reader judges such text.
bool read_canonical_faults(std::string_view text, std::vector<Fault>& out,
                           const KnownFaultTexts* known = nullptr);
// A whole text holding one array of faults.
std::expected<std::vector<Fault>, json::Error> read_faults(std::string_view text);

}  // namespace rilo
