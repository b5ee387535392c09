/*
 * Puts the rilo wording before a policy lifecycle error's display text.
 */
#include "rilo/engine/lifecycle_message.h"

namespace rilo {

std::string lifecycle_error_message(const policy::LifecycleError& error) {
  return "invalid rilo lifecycle: " + error.display();
}

}  // namespace rilo
