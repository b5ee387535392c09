// How identifiers and string literals were quoted in the source.
#pragma once

#include <cstdint>

namespace sql {

enum class QuoteStyle : uint8_t {
  None,      // plain word
  Double,    // "name", with "" standing for one quote
  Backtick,  // `name`, with `` standing for one backtick
  Bracket,   // [name]
  Single,    // 'name': an alias written as a string (AS 'Total'), EXTRACT('year' FROM d)
};

enum class StringKind : uint8_t {
  Single,        // '...' with '' escapes
  Escaped,       // E'...' with backslash escapes
  National,      // N'...'
  Unicode,       // U&'...'
  Hex,           // X'...'
  Bit,           // B'...'
  Raw,           // R'...'
  TripleSingle,  // '''...'''
  TripleDouble,  // """..."""
  Dollar,        // $$...$$ or $tag$...$tag$
  Backslash,     // '...' read with backslash escapes (see the lexer)
  Verbatim,      // X"...", B"...", BR'...': the text holds the whole literal as written
  Double,        // "..." after a type name that reads as its literal: DATE "2024-01-01"
};

}  // namespace sql
