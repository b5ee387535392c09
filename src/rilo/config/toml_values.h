// TOML values as untyped JSON values, for `rule_options`. TOML has values JSON lacks;
// they are carried as strings in their TOML text form:
//   dates, times and date-times  "1979-05-27", "07:32:00.5", "1979-05-27T07:32:00-07:00"
//                                (RFC 3339 with `T`, whatever separator the file used)
//   infinite and NaN floats      "inf", "-inf", "nan"
// Integers keep their value (non-negative ones unsigned, as the JSON reader keeps them).
#pragma once

#include "json/value.h"
#include "rilo/config/toml_library.h"

namespace rilo {

json::Value toml_to_json(const toml::node& node);

}  // namespace rilo
