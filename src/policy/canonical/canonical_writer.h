// A caller's record written straight into canonical text, for records the library only
// passes through (batch input facts, cached values).
#pragma once

#include <functional>
#include <string>

namespace policy {

// Appends one complete JSON value to `out`, already in canonical form (compact, object
// keys sorted byte-wise at every depth). `out` may hold earlier text: only append.
using CanonicalWriter = std::function<void(std::string& out)>;

// Runs the writer; an empty one writes null.
inline void write_canonical(const CanonicalWriter& writer, std::string& out) {
  if (writer) {
    writer(out);
  } else {
    out += "null";
  }
}

}  // namespace policy
