#include "rilo/config/toml_nesting.h"

#include <vector>

namespace rilo {
namespace {

// Lexes just enough TOML to know the depth of each key and value: strings, comments,
// table headers, dotted keys, arrays and inline tables. The depth of a node counts the
// tables and arrays that hold it (a top-level key has depth 1).
class NestingScan {
 public:
  NestingScan(std::string_view text, size_t limit) : text_(text), limit_(limit) {}

  std::optional<size_t> run();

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
  // Reads a key up to `=` (or a header up to `]`) and returns its number of dots.
  size_t count_key_dots(char end);
  bool exceeds(size_t depth, size_t offset);

  void on_statement_start();
  void on_key();
  void on_value();
  void start_value(char c);
  void on_after_value();

  std::string_view text_;
  size_t limit_;
  size_t pos_ = 0;
  Expect expect_ = Expect::StatementStart;
  std::vector<Container> open_;
  // Depth of the table that the current top-level statement writes into.
  size_t table_depth_ = 0;
  // Depth that the value being read will have.
  size_t value_depth_ = 0;
  std::optional<size_t> found_;
};

bool is_inline_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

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

bool NestingScan::exceeds(size_t depth, size_t offset) {
  if (depth <= limit_) return false;
  found_ = offset;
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
    const size_t dots = count_key_dots(']');
    // `[[a.b]]` opens an array b and a table inside it.
    table_depth_ = dots + (array_of_tables ? 2 : 1);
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

std::optional<size_t> NestingScan::run() {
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

std::optional<size_t> find_excess_nesting(std::string_view text, size_t limit) {
  return NestingScan(text, limit).run();
}

}  // namespace rilo
