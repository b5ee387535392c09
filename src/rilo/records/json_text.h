// Writing long texts (model SQL) as JSON strings. They are most of the bytes that are
// fingerprinted, and json::append_string escapes byte by byte; here a 16-byte scan
// copies the plain runs. The escape of every byte is taken from json::append_string
// itself, so the output is byte-identical to it.
#pragma once

#include <string>
#include <string_view>

#include "json/writer.h"

namespace rilo {

// Appends `text` as a JSON string, exactly as json::append_string would.
void append_json_text(std::string& out, std::string_view text);

// writer.string(text), taking the fast path for long texts.
void write_text(json::Writer& writer, std::string_view text);

}  // namespace rilo
