// A caller's record written straight into canonical text, for records the library only
// passes through (batch input facts, cached values).
#pragma once

#include <functional>
#include <string>

#include "json/writer.h"

namespace policy {

// Appends one complete JSON value to `out`, already in canonical form (compact, object
// keys sorted byte-wise at every depth). `out` may hold earlier text: only append.
using CanonicalWriter = std::function<void(std::string& out)>;

// The same through a json::Writer, whose text may be consumed as it is made: a large raw
// value it writes may go straight to the consumer (a digest) instead of into the text.
using StreamedCanonicalWriter = std::function<void(json::Writer& writer)>;

// Runs the writer; an empty one writes null.
inline void write_canonical(const CanonicalWriter& writer, std::string& out) {
  if (writer) {
    writer(out);
  } else {
    out += "null";
  }
}

}  // namespace policy
