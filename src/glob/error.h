// Why a glob did not compile, and where.
#pragma once

#include <cstddef>
#include <string>

namespace glob {

enum class ErrorKind {
  UnclosedCharacterClass,
  InvalidRange,
  UnclosedAlternation,
  UnmatchedCloseBrace,
  EmptyAlternation,
  DanglingEscape,
  NestingTooDeep,
};

// The deepest nesting of `{...}` a pattern may use; it bounds the parser's recursion.
inline constexpr size_t kMaxAlternationDepth = 32;

struct Error {
  std::string pattern;
  ErrorKind kind = ErrorKind::UnclosedCharacterClass;
  // Byte offset of the construct at fault (the `[` of an unclosed class, the `{` of an
  // unclosed alternation, ...).
  size_t offset = 0;

  // `invalid glob "<pattern>": <what> at column <n>`, the column counted in characters from 1.
  std::string text() const;

  friend bool operator==(const Error&, const Error&) = default;
};

// A glob set fails to build only when one of its members fails; `index` says which.
struct SetError {
  size_t index = 0;
  Error error;

  // The member's own text; it names the pattern.
  std::string text() const { return error.text(); }

  friend bool operator==(const SetError&, const SetError&) = default;
};

}  // namespace glob
