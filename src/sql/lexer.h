// Splits SQL text into tokens. Comments and whitespace separate tokens and are dropped.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "sql/error.h"
#include "sql/token.h"

namespace sql {

struct LexOptions {
  // A backslash escapes the next character inside '...' too (MySQL, BigQuery, Spark).
  // sql::parse reads a text this way only when the standard reading fails.
  bool backslash_escapes = false;
};

// The tokens of the text, always ending with one TokenKind::End token. Token texts view
// the given text. Fails only on an unterminated string, quoted identifier or comment.
std::expected<std::vector<Token>, ParseError> tokenize(std::string_view text, LexOptions options = {});

}  // namespace sql
