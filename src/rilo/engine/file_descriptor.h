// The result cache still names the one descriptor owner by this older name; once its
// read goes through policy/files/regular_file.h, this header goes.
#pragma once

#include "policy/files/unique_fd.h"

namespace rilo {

using FileDescriptor = policy::UniqueFd;

}  // namespace rilo
