// The result cache still takes these from the engine; once its read goes through
// policy/files/regular_file.h, this header goes.
#pragma once

#include "policy/files/regular_file.h"
#include "policy/files/system_error.h"

namespace rilo {

using policy::kNotRegularFile;
using policy::system_error_text;

}  // namespace rilo
