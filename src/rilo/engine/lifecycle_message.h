// The message of a policy-library lifecycle failure that has no wording of its own in
// the engine (the host, the batch fingerprint, suppression).
#pragma once

#include <string>

#include "policy/errors/lifecycle_error.h"

namespace rilo {

std::string lifecycle_error_message(const policy::LifecycleError& error);

}  // namespace rilo
