// A guard run before toml++ sees a document: toml++ limits nested arrays and inline
// tables, but not tables nested through dotted keys or table headers, and it walks and
// frees its tree recursively, so a hostile document such as `a.a.a....a = 1` would
// exhaust the stack. This scan bounds the depth of every node without building anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace rilo {

// Tables and arrays of a configuration may nest this deep (as deep as JSON may).
inline constexpr size_t kMaxTomlNesting = 128;

// The byte offset at which a node of `text` would lie deeper than `limit`, if any.
// Exact for valid TOML; for invalid text it may point anywhere, as the parser rejects
// that text anyway.
std::optional<size_t> find_excess_nesting(std::string_view text, size_t limit = kMaxTomlNesting);

}  // namespace rilo
