#include "rilo/config/toml_nesting.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"

namespace rilo {
namespace {

// Lexes just enough TOML to know the depth of each key and value: strings, comments,
// table headers, dotted keys, arrays and inline tables. The depth of a node counts the
// tables and arrays that hold it (a top-level key has depth 1).
class NestingScan {
 public:
  NestingScan(std::string_view text, NestingLimits limits) : text_(text), limits_(limits) {}

  std::optional<ExcessNesting> run();

 private:
  enum class Expect { StatementStart, Key, Value, AfterValue };
  struct Container {
    bool is_inline_table;
    size_t depth;
  };

  bool at_end() const { return pos_ >= text_.size(); }
  char current() const { return text_[pos_]; }
  bool starts_with(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

  void skip_string();
  void skip_comment();
  void skip_scalar();
  // Reads a key up to `=` and returns its number of dots.
  size_t count_key_dots(char end);
  // Reads the dotted key of a table header up to `]`, each part as the parser sees it.
  std::vector<std::string> read_header_key();
  std::string read_quoted_part();
  // The depth of the table a header opens: every part one level, and one more for each
  // part that names an array of tables, whose last element holds what follows.
  size_t header_depth(const std::vector<std::string>& key, bool array_of_tables);
  bool exceeds(size_t depth, size_t offset);
  bool exceeds_inline(size_t offset);

  void on_statement_start();
  void on_key();
  void on_value();
  void start_value(char c);
  void on_after_value();

  std::string_view text_;
  NestingLimits limits_;
  size_t pos_ = 0;
  Expect expect_ = Expect::StatementStart;
  std::vector<Container> open_;
  // Depth of the table that the current top-level statement writes into.
  size_t table_depth_ = 0;
  // Depth that the value being read will have.
  size_t value_depth_ = 0;
  std::optional<ExcessNesting> found_;
  // The keys of the arrays of tables seen so far, each part length-prefixed.
  std::unordered_set<std::string> arrays_of_tables_;
};

bool is_inline_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Decodes the escape of a basic string at `at` (its backslash) onto `out`; returns the
// offset after it. An escape the parser would reject is kept as written.
size_t append_escape(std::string_view text, size_t at, std::string& out) {
  if (at + 1 >= text.size()) {
    out += text.substr(at);
    return text.size();
  }
  constexpr std::string_view kCodes = "btnfr\"\\";
  constexpr std::string_view kCharacters = "\b\t\n\f\r\"\\";
  const char code = text[at + 1];
  if (const size_t simple = kCodes.find(code); simple != std::string_view::npos) {
    out += kCharacters[simple];
    return at + 2;
  }
  const size_t digits = code == 'u' ? 4 : code == 'U' ? 8 : 0;
  uint32_t value = 0;
  bool valid = digits != 0 && at + 2 + digits <= text.size();
  for (size_t i = 0; valid && i < digits; ++i) {
    const int digit = base::hex_digit_value(text[at + 2 + i]);
    valid = digit >= 0;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  if (!valid || value > 0x10FFFF) {
    out += text.substr(at, 2);
    return at + 2;
  }
  base::append_utf8(out, value);
  return at + 2 + digits;
}

void NestingScan::skip_string() {
  const char quote = current();
  const std::string_view triple = quote == '"' ? "\"\"\"" : "'''";
  if (starts_with(triple)) {
    pos_ += 3;
    while (!at_end() && !starts_with(triple)) pos_ += (quote == '"' && current() == '\\') ? 2 : 1;
    // A closing run may hold up to two extra quotes that belong to the content.
    while (!at_end() && current() == quote) ++pos_;
    return;
  }
  ++pos_;
  while (!at_end() && current() != quote && current() != '\n') {
    pos_ += (quote == '"' && current() == '\\') ? 2 : 1;
  }
  if (!at_end() && current() == quote) ++pos_;
}

void NestingScan::skip_comment() {
  while (!at_end() && current() != '\n') ++pos_;
}

void NestingScan::skip_scalar() {
  while (!at_end()) {
    const char c = current();
    if (c == ',' || c == ']' || c == '}' || c == '\n' || c == '#' || c == '[' || c == '{') return;
    if (c == '"' || c == '\'') return;
    ++pos_;
  }
}

size_t NestingScan::count_key_dots(char end) {
  size_t dots = 0;
  while (!at_end() && current() != end && current() != '\n') {
    const char c = current();
    if (c == '"' || c == '\'') {
      skip_string();
      continue;
    }
    if (c == '.') ++dots;
    ++pos_;
  }
  return dots;
}

std::string NestingScan::read_quoted_part() {
  const char quote = current();
  ++pos_;
  std::string part;
  while (!at_end() && current() != quote && current() != '\n') {
    if (quote == '"' && current() == '\\') {
      // Decoded, so that `"\u0061"` and `a` are one key, as they are to the parser.
      pos_ = append_escape(text_, pos_, part);
      continue;
    }
    part += current();
    ++pos_;
  }
  if (!at_end() && current() == quote) ++pos_;
  return part;
}

std::vector<std::string> NestingScan::read_header_key() {
  std::vector<std::string> key;
  for (;;) {
    while (!at_end() && is_inline_blank(current())) ++pos_;
    if (at_end() || current() == ']' || current() == '\n') return key;
    if (current() == '"' || current() == '\'') {
      key.push_back(read_quoted_part());
    } else {
      const size_t start = pos_;
      while (!at_end() && !is_inline_blank(current()) && current() != '.' && current() != ']' &&
             current() != '\n' && current() != '"' && current() != '\'') {
        ++pos_;
      }
      key.emplace_back(text_.substr(start, pos_ - start));
    }
    while (!at_end() && is_inline_blank(current())) ++pos_;
    if (at_end() || current() != '.') return key;
    ++pos_;
  }
}

size_t NestingScan::header_depth(const std::vector<std::string>& key, bool array_of_tables) {
  size_t depth = 0;
  std::string path;
  for (size_t i = 0; i < key.size(); ++i) {
    path += std::to_string(key[i].size()) + ":" + key[i];
    ++depth;
    if (i + 1 == key.size() && array_of_tables) {
      // `[[a.b]]` opens an array b and a table inside it.
      arrays_of_tables_.insert(path);
      ++depth;
    } else if (arrays_of_tables_.contains(path)) {
      ++depth;
    }
  }
  return depth;
}

bool NestingScan::exceeds(size_t depth, size_t offset) {
  if (depth <= limits_.depth) return false;
  found_ = ExcessNesting{offset, NestingKind::Depth};
  return true;
}

void NestingScan::on_statement_start() {
  const char c = current();
  if (c == '\n' || is_inline_blank(c)) {
    ++pos_;
  } else if (c == '#') {
    skip_comment();
  } else if (c == '[') {
    const size_t start = pos_;
    const bool array_of_tables = starts_with("[[");
    pos_ += array_of_tables ? 2 : 1;
    table_depth_ = header_depth(read_header_key(), array_of_tables);
    if (exceeds(table_depth_, start)) return;
    while (!at_end() && current() != '\n' && current() != '#') ++pos_;
  } else {
    expect_ = Expect::Key;
  }
}

void NestingScan::on_key() {
  const size_t base = open_.empty() ? table_depth_ : open_.back().depth;
  if (!open_.empty()) {
    while (!at_end() && (is_inline_blank(current()) || current() == '\n')) ++pos_;
    if (!at_end() && current() == '}') {
      expect_ = Expect::AfterValue;
      return;
    }
  }
  const size_t start = pos_;
  value_depth_ = base + count_key_dots('=') + 1;
  if (exceeds(value_depth_, start)) return;
  if (!at_end() && current() == '=') ++pos_;
  expect_ = Expect::Value;
}

void NestingScan::on_value() {
  const char c = current();
  if (c == '\n' && open_.empty()) {
    expect_ = Expect::StatementStart;  // a key without a value; the parser rejects it
  } else if (is_inline_blank(c) || c == '\n') {
    ++pos_;
  } else if (c == '#' && !open_.empty()) {
    skip_comment();
  } else if (c == ']' && !open_.empty() && !open_.back().is_inline_table) {
    expect_ = Expect::AfterValue;  // an empty array, or a trailing comma
  } else if (!exceeds(value_depth_, pos_)) {
    start_value(c);
  }
}

void NestingScan::start_value(char c) {
  expect_ = Expect::AfterValue;
  if (c == '[' || c == '{') {
    if (exceeds_inline(pos_)) return;
    open_.push_back({c == '{', value_depth_});
    ++pos_;
    value_depth_ += 1;
    expect_ = c == '{' ? Expect::Key : Expect::Value;
  } else if (c == '"' || c == '\'') {
    skip_string();
  } else {
    const size_t before = pos_;
    skip_scalar();
    if (pos_ == before) ++pos_;  // a stray character: step over it
  }
}

void NestingScan::on_after_value() {
  const char c = current();
  if (open_.empty()) {
    // Whatever follows a top-level value on its line is not a nesting construct.
    if (c == '#') {
      skip_comment();
    } else if (c == '\n') {
      expect_ = Expect::StatementStart;
      ++pos_;
    } else {
      ++pos_;
    }
    return;
  }
  if (c == '#') {
    skip_comment();
    return;
  }
  ++pos_;
  const Container top = open_.back();
  if (c == ',') {
    value_depth_ = top.depth + 1;
    expect_ = top.is_inline_table ? Expect::Key : Expect::Value;
  } else if ((c == ']' && !top.is_inline_table) || (c == '}' && top.is_inline_table)) {
    open_.pop_back();
  }
}

// Called as an array or inline table opens at `offset`.
bool NestingScan::exceeds_inline(size_t offset) {
  if (open_.size() < limits_.inline_values) return false;
  found_ = ExcessNesting{offset, NestingKind::InlineValues};
  return true;
}

std::optional<ExcessNesting> NestingScan::run() {
  while (!at_end() && !found_) {
    switch (expect_) {
      case Expect::StatementStart: on_statement_start(); break;
      case Expect::Key: on_key(); break;
      case Expect::Value: on_value(); break;
      case Expect::AfterValue: on_after_value(); break;
    }
  }
  return found_;
}

}  // namespace

std::optional<ExcessNesting> find_excess_nesting(std::string_view text, NestingLimits limits) {
  return NestingScan(text, limits).run();
}

}  // namespace rilo
