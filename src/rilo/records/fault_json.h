// The JSON form of faults and of the evaluate response: compact, keys in declaration
// order. Faults read back (cache files, custom-host answers) must carry exactly the
// six keys.
#pragma once

#include <expected>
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
// A whole text holding one array of faults.
std::expected<std::vector<Fault>, json::Error> read_faults(std::string_view text);

}  // namespace rilo
