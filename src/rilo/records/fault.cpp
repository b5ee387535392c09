/*
 * Streams a fault text through its view and builds whole-file faults at position (1, 1).
 */
#include "rilo/records/fault.h"

#include <ostream>

namespace rilo {

std::ostream& operator<<(std::ostream& out, const FaultText& text) { return out << text.view(); }

Fault path_fault(std::string_view path, std::string_view code, std::string_view message,
                 std::string_view remediation) {
  // The values follow Fault's member order: code, path, line, column, message, remediation.
  return Fault{code, path, 1, 1, message, remediation};
}

}  // namespace rilo
