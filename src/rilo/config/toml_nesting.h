// A guard run before toml++ sees a document: toml++ limits nested arrays and inline
// tables, but not tables nested through dotted keys or table headers, and it walks and
// frees its tree recursively, so a hostile document such as `a.a.a....a = 1` would
// exhaust the stack. This scan bounds the depth of every node without building anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "json/reader.h"

namespace rilo {

// Tables and arrays of a configuration may nest this deep. The configuration that
// load_config_json answers must be accepted back as the `config` of a request, whose
// object takes the place of the document root: a table or array at depth d of the file
// (counted as here, by the containers that hold it) is entered as the (d + 1)th level of
// that request. So the file may nest one level less than a request may.
inline constexpr size_t kMaxTomlNesting = json::kMaxDepth - 1;

// Arrays and inline tables may nest this deep within one value. toml++ parses them
// recursively, at about 1.2 KiB of stack per level: 64 levels fit a 128 KiB thread
// stack with a third of it to spare (about 95 levels crash one). Tables opened by
// headers and dotted keys cost no stack to parse and count only against the depth.
inline constexpr size_t kMaxTomlInlineNesting = 64;

struct NestingLimits {
  size_t depth = kMaxTomlNesting;
  size_t inline_values = kMaxTomlInlineNesting;
};

enum class NestingKind { Depth, InlineValues };

struct ExcessNesting {
  size_t offset;  // where the node that goes too deep starts
  NestingKind kind;
};

// The first node of `text` that lies deeper than a limit allows, if any. Exact for
// valid TOML; for invalid text it may point anywhere, as the parser rejects that text
// anyway.
std::optional<ExcessNesting> find_excess_nesting(std::string_view text,
                                                 NestingLimits limits = {});

}  // namespace rilo
