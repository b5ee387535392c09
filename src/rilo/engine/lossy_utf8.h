// Text for bytes that may not be UTF-8 (file names): the library's lossy decoding.
#pragma once

#include "policy/text/lossy_utf8.h"

namespace rilo {

using policy::append_lossy_utf8;
using policy::lossy_utf8;

}  // namespace rilo
