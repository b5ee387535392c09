// Decoding a string that the reader has checked and found spelled as the writer writes
// it (Reader::string_as_written): its only escapes are \" \\ \b \f \n \r \t and \u00xx
// for the other control characters. A kept model's SQL is decoded this way each time a
// rule asks for it, so the plain runs between escapes (a line of SQL, between its \n)
// are copied sixteen bytes at a time and nothing is checked again.
#pragma once

#include <string>
#include <string_view>

namespace json {

// Appends the text of `json`, a whole string with its quotes, to `out`. `json` must be
// as the writer writes it; anything else is not decoded faithfully.
void append_written_string(std::string_view json, std::string& out);

}  // namespace json
