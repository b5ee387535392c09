/*
 * Compiles a glob into literal prefix and suffix checks plus a Program. It matches by those checks
 * first, then by the BitMatcher when one could be built, otherwise by the Program.
 */
#include "glob/glob.h"

#include <algorithm>

#include "base/pass_error.h"

namespace glob {
namespace {

bool is_literal(const syntax::Node& node) { return node.kind == syntax::NodeKind::Literal; }

std::string bytes_of(syntax::Sequence::const_iterator first, syntax::Sequence::const_iterator last) {
  std::string out;
  for (auto it = first; it != last; ++it) append_unit_bytes(out, it->unit);
  return out;
}

}  // namespace

std::expected<Glob, Error> Glob::compile(std::string_view pattern, const Options& options) {
  ASSIGN_OR_RETURN(auto sequence, syntax::parse(pattern, options));

  Glob glob;
  glob.pattern_ = pattern;
  const auto prefix_end = std::find_if_not(sequence.begin(), sequence.end(), is_literal);
  glob.required_prefix_ = bytes_of(sequence.begin(), prefix_end);
  // With every node literal the suffix stays empty, since the prefix already holds the whole text.
  if (prefix_end == sequence.end()) {
    // Byte equality equals unit equality only when every unit is a real character: an
    // invalid byte and a following escaped byte may spell a valid character in a path.
    glob.is_literal_ = std::none_of(sequence.begin(), sequence.end(), [](const auto& node) {
      return is_invalid_byte_unit(node.unit);
    });
  } else {
    const auto suffix_begin = std::find_if_not(sequence.rbegin(), sequence.rend(), is_literal).base();
    glob.required_suffix_ = bytes_of(suffix_begin, sequence.end());
  }
  glob.program_ = Program(sequence, options);
  // build is empty past 64 states, which leaves the Program to match alone.
  if (!glob.is_literal_) glob.bit_matcher_ = BitMatcher::build(glob.program_);
  return glob;
}

bool Glob::is_match(std::string_view path) const {
  if (is_literal_) return path == required_prefix_;
  // Keeps prefix and suffix from overlapping: for a*a both are a, and the path a would pass both
  // starts_with and ends_with yet is too short.
  if (path.size() < required_prefix_.size() + required_suffix_.size()) return false;
  if (!path.starts_with(required_prefix_) || !path.ends_with(required_suffix_)) return false;
  if (bit_matcher_) return bit_matcher_->matches(path, program_);
  return program_.matches(path);
}

}  // namespace glob
