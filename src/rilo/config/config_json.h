// The configuration as JSON: read from a request's `config` object, written back in
// its fixed order (18 keys, section keys in declared order, maps by key).
#pragma once

#include <expected>
#include <string>

#include "json/error.h"
#include "json/reader.h"
#include "json/record_fields.h"
#include "json/writer.h"
#include "rilo/config/config.h"
#include "rilo/config/config_fields.h"

namespace rilo {

// Reads one JSON object as a RiloConfig. Absent keys take their defaults; a present
// `cache` object leaves its absent keys false; every key of a list entry is required.
std::expected<RiloConfig, json::Error> read_config(json::Reader& reader);
// The same, into a record embedded in another (the `config` of a request).
std::expected<void, json::Error> read_into(json::Reader& reader, RiloConfig& out);

// Any configuration record, as its table says.
template <ConfigRecord Record>
void write_json(json::Writer& writer, const Record& record, json::KeyOrder order) {
  json::write_fields(writer, ConfigFields<Record>::table, record, order);
}

void write_config(json::Writer& writer, const RiloConfig& config);
std::string config_json(const RiloConfig& config);

}  // namespace rilo
