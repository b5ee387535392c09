// The configuration as JSON: read from a request's `config` object, written back in
// its fixed order (18 keys, section keys in declared order, maps by key).
#pragma once

#include <expected>
#include <string>

#include "json/error.h"
#include "json/reader.h"
#include "json/writer.h"
#include "rilo/config/config.h"

namespace rilo {

// Reads one JSON object as a RiloConfig. Absent keys take their defaults; a present
// `cache` object leaves its absent keys false; every key of a list entry is required.
std::expected<RiloConfig, json::Error> read_config(json::Reader& reader);

void write_config(json::Writer& writer, const RiloConfig& config);
std::string config_json(const RiloConfig& config);

}  // namespace rilo
