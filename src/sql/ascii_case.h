// SQL words take the one ASCII case fold of base/ascii.h: keywords, interval units and
// the names rules look for are ASCII, and every other byte (UTF-8 included) stays as it
// is. This header only forwards it into the sql namespace.
#pragma once

#include "base/ascii.h"

namespace sql {

using base::ascii_lower;
using base::ascii_upper;
using base::equals_ignoring_case;

}  // namespace sql
