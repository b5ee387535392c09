#include "sql/lexer.h"

#include <array>
#include <cstring>

#include "sql/ascii_case.h"
#include "sql/eight_bytes.h"

// Where dialects disagree on what characters mean, the lexer decides once, here:
//   '...'   a backslash is an ordinary character (the standard reading). sql::parse reads
//           the text again with backslash escapes (LexOptions) only when the standard
//           reading fails to lex or parse, so 'It\'s' still reads as MySQL means it.
//   "..."   always a quoted identifier, never a string; X"..", B"..", R"..", BR'..' are
//           strings. (The parser reads "..." after a type name as that type's literal
//           when its body looks like one: DATE "2024-01-01".) In the backslash reading a
//           backslash escapes the next character inside "..." too: "a\"b".
//   """     a triple-quoted string, unless its body is a single line without quotes:
//           then it reads as a quoted identifier with doubled quotes ("""a""" is the
//           name "a"), and ends where the triple quotes do.
//   [...]   a bracketed name ([Order Details], [dbo].[t]) when it is not a subscript
//           (not joined to a name, ')', ']', number or string before it) and holds
//           neither a number alone nor characters or words an expression list needs
//           (, ' ( ) operators, FOR / IN / IF); otherwise a list or a subscript.
//   #       #temp and ##global are names and #1 a column position, except right after
//           an operand (a #b is the operator); a # that is the first thing on its line
//           and not followed by a name is a comment (MySQL); elsewhere it is an operator.
//   @       @name, @$name and @@scope.name are variables (placeholders); @> @@ @? and a
//           lone @ are operators. (The parser reads t@v12 and t@20190101000000000,
//           joined to a table's name, as a version of the table, and FROM @stage/path
//           as a stage.)
//   ?       a placeholder, or with digits joined to it a numbered one (?1); the parser
//           tells a ? operator (j ? 'key') from a placeholder.
//   #1tmp   # with digits and then letters is a temporary table's name, like #tmp.
//   ops     operator characters run together into the longest operator that PostgreSQL
//           and its extensions define (<->>, <<%, &&&, |=|, ...) or that is a compound
//           assignment (+=, -=, *=, /=, %=, &=, |=, ^=); otherwise each is its own token.
//   1abc    a word that starts with digits is a name, unless the letters are a number
//           suffix (5D, 1.5BD, 10L, 2F, 3S, 4Y); 1_000 is a number.
//   _x'..'  a word and a string: the parser reads them as a string with a charset
//           introducer when they are joined (_utf8mb4'abc') or the word names a charset
//           (_latin1 'x'); otherwise as a column and its alias (_id 'ID').
//   $       $1 and $name are placeholders, $$...$$ and $tag$...$tag$ strings; $1.50 (a
//           fraction after the digits) is a money amount, a number.
//   .5      a number, unless joined right after a name, ')', ']', a number or another
//           '.': then a member access (t.5, ..0tmp).

namespace sql {

namespace {

// kCommentStart: a character that may open a comment ('-', '#', '/').
// kStringPrefix: a letter that may open a string's prefix (E'..', X"..", U&'..', ...).
enum CharClass : uint8_t {
  kWordStart = 1, kWordPart = 2, kDigit = 4, kSpace = 8, kHex = 16, kCommentStart = 32, kStringPrefix = 64
};

constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kWordStart | kWordPart;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kWordStart | kWordPart;
  for (int c = 0x80; c < 256; ++c) classes[c] = kWordStart | kWordPart;
  classes['_'] = kWordStart | kWordPart;
  classes['$'] = kWordPart;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kWordPart | kDigit | kHex;
  for (int c = 'a'; c <= 'f'; ++c) classes[c] |= kHex;
  for (int c = 'A'; c <= 'F'; ++c) classes[c] |= kHex;
  for (char c : {' ', '\t', '\n', '\r', '\f', '\v'}) classes[static_cast<unsigned char>(c)] = kSpace;
  for (char c : {'-', '#', '/'}) classes[static_cast<unsigned char>(c)] = kCommentStart;
  for (char c : {'e', 'n', 'x', 'b', 'r', 'u', 'E', 'N', 'X', 'B', 'R', 'U'}) {
    classes[static_cast<unsigned char>(c)] |= kStringPrefix;
  }
  return classes;
}();

bool has(char c, uint8_t mask) { return (kClasses[static_cast<unsigned char>(c)] & mask) != 0; }

// kWordPart for eight bytes at once: the high bit of each letter, digit, '_', '$' and
// byte of UTF-8.
constexpr uint64_t word_part_marks(uint64_t bytes) {
  const uint64_t seven_bits = bytes & ~kHighBits;
  return (bytes & kHighBits) | bytes_in_range(seven_bits | (0x20 * kEachByte), 'a', 'z') |
         bytes_in_range(seven_bits, '0', '9') | bytes_equal(seven_bits, '_') | bytes_equal(seven_bits, '$');
}
// It and the class table agree on every byte.
static_assert([] {
  for (int c = 0; c < 256; ++c) {
    if ((word_part_marks(static_cast<uint64_t>(c)) != 0) != ((kClasses[c] & kWordPart) != 0)) return false;
  }
  return true;
}());

class Lexer {
 public:
  Lexer(std::string_view text, LexOptions options) : text_(text), options_(options) {
    tokens_.reserve(text.size() / 6 + 16);
    if (text_.starts_with("\xEF\xBB\xBF")) {
      pos_ = 3;
      line_start_ = 3;
    }
  }

  std::expected<std::vector<Token>, ParseError> run() {
    for (;;) {
      bool spaced = skip_space();
      if (failed_) [[unlikely]] return std::unexpected(std::move(error_));
      size_t start = pos_;
      Token& token = tokens_.emplace_back();
      token.position = position_at(start);
      token.joined = !spaced && !at_text_start(start);
      if (pos_ >= text_.size()) {
        token.joined = false;
        token.text = text_.substr(text_.size());
        return std::move(tokens_);
      }
      lex(token);
      if (failed_) [[unlikely]] return std::unexpected(std::move(error_));
      token.text = std::string_view(text_.data() + start, pos_ - start);
      if (token.kind == TokenKind::String || token.quote != QuoteStyle::None || token.kind == TokenKind::Other) {
        account(start, pos_);
      }
    }
  }

 private:
  bool at_text_start(size_t offset) const { return offset == line_start_ && line_ == 1; }

  char peek(size_t ahead = 0) const {
    size_t at = pos_ + ahead;
    return at < text_.size() ? text_[at] : '\0';
  }

  // Positions are arithmetic on the current line: where it starts and how many UTF-8
  // continuation bytes (which are not characters of their own) it holds so far.
  Position position_at(size_t offset) const {
    return Position{line_, offset - line_start_ - continuation_ + 1};
  }

  // Takes in the line breaks and characters of a stretch that may hold either.
  void account(size_t from, size_t to) {
    const auto* data = reinterpret_cast<const unsigned char*>(text_.data());
    for (size_t i = from; i < to; ++i) {
      unsigned char c = data[i];
      if (c == '\n') {
        new_line(i + 1);
      } else if ((c & 0xC0) == 0x80) {
        ++continuation_;
      }
    }
  }

  void new_line(size_t next_line_start) {
    ++line_;
    line_start_ = next_line_start;
    continuation_ = 0;
  }

  // Skips whitespace and comments; true when anything was skipped.
  [[gnu::always_inline]] bool skip_space() {
    const char* data = text_.data();
    size_t size = text_.size();
    size_t pos = pos_;
    size_t start = pos;
    while (pos < size) {
      char c = data[pos];
      // Most tokens follow the previous one directly: one test lets them through.
      if (!has(c, kSpace | kCommentStart)) break;
      if (c == ' ') {
        pos = past_spaces(pos + 1);
      } else if (c == '\n') {
        // A line break is mostly followed by the next line's indentation.
        new_line(pos + 1);
        pos = past_spaces(pos + 1);
      } else if (has(c, kSpace)) {
        ++pos;
      } else if (c == '-' && pos + 1 < size && data[pos + 1] == '-') {
        const void* newline = std::memchr(data + pos, '\n', size - pos);
        if (newline) {
          pos = static_cast<size_t>(static_cast<const char*>(newline) - data) + 1;
          new_line(pos);
        } else {
          account(pos, size);
          pos = size;
        }
      } else if (c == '#' && hash_comment_at(pos)) {
        const void* newline = std::memchr(data + pos, '\n', size - pos);
        size_t end = newline ? static_cast<size_t>(static_cast<const char*>(newline) - data) : size;
        account(pos, end);
        pos = end;
      } else if (c == '/' && pos + 1 < size && data[pos + 1] == '*') {
        pos_ = pos;
        skip_block_comment();
        if (failed_) return true;
        account(pos, pos_);
        pos = pos_;
      } else {
        break;
      }
    }
    pos_ = pos;
    return pos != start;
  }

  // The offset of the first character from `pos` on that is not a space. Spaces come in
  // runs of indentation: eight of them are compared at a time.
  size_t past_spaces(size_t pos) const {
    const char* data = text_.data();
    const size_t size = text_.size();
    for (; pos + 8 <= size; pos += 8) {
      const uint64_t others = load_bytes<8>(data + pos) ^ (' ' * kEachByte);  // 0 for each space
      if (others != 0) return pos + first_nonzero_byte(others);
    }
    while (pos < size && data[pos] == ' ') ++pos;
    return pos;
  }

  // A '#' first on its line, not starting a #name, opens a comment.
  bool hash_comment_at(size_t pos) const {
    char next = pos + 1 < text_.size() ? text_[pos + 1] : '\0';
    if (has(next, kWordStart) || next == '#') return false;
    for (size_t i = line_start_; i < pos; ++i) {
      if (text_[i] != ' ' && text_[i] != '\t') return false;
    }
    return true;
  }

  void skip_block_comment() {
    size_t start = pos_;
    pos_ += 2;
    int depth = 1;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '*' && peek(1) == '/') {
        pos_ += 2;
        if (--depth == 0) return;
      } else if (c == '/' && peek(1) == '*') {
        pos_ += 2;
        ++depth;
      } else {
        ++pos_;
      }
    }
    fail(start, "expected the end of a block comment");
  }

  // For a token or comment that starts at offset, before its own text is accounted for.
  void fail(size_t offset, std::string expected) {
    failed_ = true;
    error_ = ParseError{std::move(expected) + ", found end of input", position_at(offset)};
  }

  [[gnu::always_inline]] void lex(Token& token) {
    char c = text_[pos_];
    if (has(c, kWordStart)) return lex_word(token);
    if (has(c, kDigit)) return lex_number(token);
    switch (c) {
      // The commonest symbols, here so that they skip the frame of lex_symbol.
      case '(': return single(token, TokenKind::LParen);
      case ')': return single(token, TokenKind::RParen);
      case ',': return single(token, TokenKind::Comma);
      case '\'':
        return lex_quoted_string(token, StringKind::Single, 0);
      case '"':
        if (peek(1) == '"' && peek(2) == '"') {
          if (triple_quoted_name(token)) return;
          if (lex_triple(token, '"')) return;
        }
        return lex_quoted_identifier(token, '"', QuoteStyle::Double);
      case '`':
        return lex_quoted_identifier(token, '`', QuoteStyle::Backtick);
      case '$':
        return lex_dollar(token);
      case '.':
        if (has(peek(1), kDigit) && !follows_name(token)) return lex_number(token);
        return single(token, TokenKind::Dot);
      case '[':
        if (bracketed_name_ahead(token)) return lex_quoted_identifier(token, ']', QuoteStyle::Bracket);
        return single(token, TokenKind::LBracket);
      case '#':
        if ((has(peek(1), kWordStart) || digits_then_letter(1) ||
             (peek(1) == '#' && (has(peek(2), kWordStart) || digits_then_letter(2)))) &&
            !after_operand()) {
          return lex_prefixed_name(token, TokenKind::Word);
        }
        if (has(peek(1), kDigit) && !after_operand()) {
          ++pos_;  // #1: a column by its position
          while (pos_ < text_.size() && has(text_[pos_], kDigit)) ++pos_;
          token.kind = TokenKind::Placeholder;
          return;
        }
        return lex_symbol(token, c);
      case '@':
        if (has(peek(1), kWordStart) || (peek(1) == '@' && has(peek(2), kWordStart)) ||
            (peek(1) == '$' && has(peek(2), kWordStart))) {
          return lex_prefixed_name(token, TokenKind::Placeholder);
        }
        return lex_symbol(token, c);
      case '?':
        if (has(peek(1), kDigit)) {
          ++pos_;  // ?1: a numbered placeholder
          while (pos_ < text_.size() && has(text_[pos_], kDigit)) ++pos_;
          token.kind = TokenKind::Placeholder;
          return;
        }
        return lex_symbol(token, c);
      default:
        return lex_symbol(token, c);
    }
  }

  // #1tmp: digits, then a letter, from `at` characters on.
  bool digits_then_letter(size_t at) const {
    if (!has(peek(at), kDigit)) return false;
    while (has(peek(at), kDigit)) ++at;
    return has(peek(at), kWordStart);
  }

  // The longest of PostgreSQL's operators of three or more characters that start with
  // '<' here (see the top), 0 when none does. Rare: kept out of lex_symbol's frame.
  [[gnu::noinline]] size_t angle_operator_length() const {
    static constexpr std::string_view kOperators[] = {"<<<->", "<<->>", "<<#>>", "<->>>", "<<->", "<->>",
                                                      "<<%", "<#>", "<+>", "<<="};
    const std::string_view rest = text_.substr(pos_, 5);
    for (std::string_view op : kOperators) {
      if (rest.starts_with(op)) return op.size();
    }
    return 0;
  }

  // A '.' right after a name, ')', ']' or another '.' is a member access, not a number.
  bool follows_name(const Token& token) const {
    if (!token.joined || tokens_.size() < 2) return false;
    TokenKind previous = tokens_[tokens_.size() - 2].kind;
    return previous == TokenKind::Word || previous == TokenKind::RParen ||
           previous == TokenKind::RBracket || previous == TokenKind::Number ||
           previous == TokenKind::Dot;
  }

  // After a name (not a keyword), a literal, ')' or ']', '#' is an operator: a #b.
  bool after_operand() const {
    if (tokens_.size() < 2) return false;
    const Token& previous = tokens_[tokens_.size() - 2];
    switch (previous.kind) {
      case TokenKind::Word: return previous.keyword == Keyword::None || previous.quote != QuoteStyle::None;
      case TokenKind::Number: case TokenKind::String: case TokenKind::RParen: case TokenKind::RBracket:
      case TokenKind::Placeholder:
        return true;
      default:
        return false;
    }
  }

  // Operand ends after which a joined '[' is a subscript.
  bool subscript_position(const Token& token) const {
    if (!token.joined || tokens_.size() < 2) return false;
    switch (tokens_[tokens_.size() - 2].kind) {
      case TokenKind::Word: case TokenKind::RParen: case TokenKind::RBracket: case TokenKind::Number:
      case TokenKind::String: case TokenKind::Placeholder:
        return true;
      default:
        return false;
    }
  }

  static constexpr size_t kLongestBracketedName = 256;

  bool bracketed_name_ahead(const Token& token) const {
    if (subscript_position(token)) return false;
    // Names are short: looking no further keeps a text of many '[' linear.
    size_t close = text_.substr(0, pos_ + 1 + kLongestBracketedName).find(']', pos_ + 1);
    if (close == std::string_view::npos || close == pos_ + 1) return false;
    std::string_view body = text_.substr(pos_ + 1, close - pos_ - 1);
    static constexpr std::string_view kListCharacters = "[',()\";\n\r*+/<>=|&!%^~:{}?`\\";
    bool letter = false;
    bool space = false;
    for (char c : body) {
      if (kListCharacters.find(c) != std::string_view::npos) return false;
      if (c == ' ' || c == '\t') {
        space = true;
      } else if (has(c, kWordStart)) {
        letter = true;
      }
    }
    return letter && !(space && has_list_word(body));
  }

  // [x * 2 FOR x IN l IF x > 0] has words no bracketed name would hold.
  static bool has_list_word(std::string_view body) {
    size_t at = 0;
    while (at < body.size()) {
      while (at < body.size() && (body[at] == ' ' || body[at] == '\t')) ++at;
      size_t end = at;
      while (end < body.size() && body[end] != ' ' && body[end] != '\t') ++end;
      std::string_view word = body.substr(at, end - at);
      if (word.size() == 2 || word.size() == 3) {
        char a = ascii_lower(word[0]);
        char b = ascii_lower(word[1]);
        if (word.size() == 2 && ((a == 'i' && b == 'n') || (a == 'i' && b == 'f'))) return true;
        if (word.size() == 3 && a == 'f' && b == 'o' && ascii_lower(word[2]) == 'r') return true;
      }
      at = end;
    }
    return false;
  }

  // #temp, ##global (a Word) or @name, @@scope.name (a Placeholder).
  void lex_prefixed_name(Token& token, TokenKind kind) {
    size_t start = pos_;
    char sigil = text_[pos_];
    while (pos_ < text_.size() && text_[pos_] == sigil && pos_ - start < 2) ++pos_;
    bool wide = false;
    for (;;) {
      while (pos_ < text_.size() && has(text_[pos_], kWordPart)) {
        wide |= (static_cast<unsigned char>(text_[pos_]) & 0x80) != 0;
        ++pos_;
      }
      // @@session.sql_mode: a system variable's scope belongs to its name.
      bool scoped = kind == TokenKind::Placeholder && pos_ - start > 1 && text_[start + 1] == '@' &&
                    peek() == '.' && has(peek(1), kWordStart);
      if (!scoped) break;
      ++pos_;
    }
    token.kind = kind;
    if (wide) account(start, pos_);
  }

  void single(Token& token, TokenKind kind, size_t length = 1) {
    token.kind = kind;
    pos_ += length;
  }

  void lex_word(Token& token) {
    if (has(text_[pos_], kStringPrefix) && lex_prefixed_string(token)) return;
    const size_t start = pos_;
    uint64_t high_bits = static_cast<unsigned char>(text_[start]) & 0x80;
    pos_ = past_word(start + 1, high_bits);
    token.kind = TokenKind::Word;
    if (high_bits != 0) {
      account(start, pos_);  // keywords are ASCII
    } else {
      token.keyword = lookup_keyword(std::string_view(text_.data() + start, pos_ - start));
    }
  }

  // E'..', N'..', X'..', B'..', R'..', X"..", B"..", R"..", BR'..', RB"..", U&'..' and
  // their other cases; false when the word starts no string.
  bool lex_prefixed_string(Token& token) {
    const char first = ascii_lower(text_[pos_]);
    const char second = peek(1);
    if (second == '\'') {
      switch (first) {
        case 'e': lex_quoted_string(token, StringKind::Escaped, 1); return true;
        case 'n': lex_quoted_string(token, StringKind::National, 1); return true;
        case 'x': lex_quoted_string(token, StringKind::Hex, 1); return true;
        case 'b': lex_quoted_string(token, StringKind::Bit, 1); return true;
        case 'r': lex_quoted_string(token, StringKind::Raw, 1); return true;
        default: break;
      }
    }
    if (second == '"' && (first == 'x' || first == 'b' || first == 'r')) {
      lex_verbatim_string(token, 1);
      return true;
    }
    const char lower_second = ascii_lower(second);
    if ((peek(2) == '\'' || peek(2) == '"') &&
        ((first == 'b' && lower_second == 'r') || (first == 'r' && lower_second == 'b'))) {
      lex_verbatim_string(token, 2);
      return true;
    }
    if (first == 'u' && second == '&' && peek(2) == '\'') {
      lex_quoted_string(token, StringKind::Unicode, 2);
      return true;
    }
    return false;
  }

  // The end of the word characters (kWordPart) from `pos` on; `high_bits` gathers their
  // high bits, so that UTF-8 among them shows. Names are mostly short: eight bytes are
  // classified at a time.
  size_t past_word(size_t pos, uint64_t& high_bits) const {
    const char* data = text_.data();
    const size_t size = text_.size();
    for (; pos + 8 <= size; pos += 8) {
      const uint64_t bytes = load_bytes<8>(data + pos);
      const uint64_t others = ~word_part_marks(bytes) & kHighBits;
      if (others != 0) {
        // Below the first other byte's mark lie the word's bytes.
        high_bits |= bytes & kHighBits & (others - 1);
        return pos + first_nonzero_byte(others);
      }
      high_bits |= bytes & kHighBits;
    }
    for (; pos < size && has(data[pos], kWordPart); ++pos) high_bits |= static_cast<unsigned char>(data[pos]) & 0x80;
    return pos;
  }

  // Digits with single underscores between them: 1_000_000.
  void skip_digits() {
    while (pos_ < text_.size() &&
           (has(text_[pos_], kDigit) || (text_[pos_] == '_' && has(peek(1), kDigit) && pos_ > 0 &&
                                         has(text_[pos_ - 1], kDigit)))) {
      ++pos_;
    }
  }

  static bool is_number_suffix(std::string_view word) {
    if (word.size() == 1) {
      switch (ascii_lower(word[0])) {
        case 'l': case 's': case 'y': case 'd': case 'f': return true;
        default: return false;
      }
    }
    return word.size() == 2 && ascii_lower(word[0]) == 'b' && ascii_lower(word[1]) == 'd';
  }

  void lex_number(Token& token) {
    token.kind = TokenKind::Number;
    size_t start = pos_;
    if (text_[pos_] == '0' && ascii_lower(peek(1)) == 'x' && has(peek(2), kHex)) {
      pos_ += 2;
      while (pos_ < text_.size() && has(text_[pos_], kHex)) ++pos_;
      return;
    }
    skip_digits();
    bool integer = text_[start] != '.';
    // t.2.name: after a member dot, a number is an element index and takes no fraction.
    bool element = token.joined && tokens_.size() >= 2 && tokens_[tokens_.size() - 2].kind == TokenKind::Dot;
    if (peek() == '.' && peek(1) != '.' && !element) {
      integer = false;
      ++pos_;
      skip_digits();
    }
    if (ascii_lower(peek()) == 'e') {
      size_t digits = (peek(1) == '+' || peek(1) == '-') ? 2 : 1;
      if (has(peek(digits), kDigit)) {
        integer = false;
        pos_ += digits;
        skip_digits();
      }
    }
    size_t end = pos_;
    bool wide = false;
    while (end < text_.size() && has(text_[end], kWordPart)) {
      wide |= (static_cast<unsigned char>(text_[end]) & 0x80) != 0;
      ++end;
    }
    if (end == pos_) return;
    if (is_number_suffix(text_.substr(pos_, end - pos_))) {
      pos_ = end;
    } else if (integer) {
      token.kind = TokenKind::Word;  // 1st_place, 2024_sales
      pos_ = end;
      if (wide) account(start, end);
    }
  }

  // '...' with '' escapes; E'...' also lets a backslash escape the next character.
  void lex_quoted_string(Token& token, StringKind kind, size_t prefix) {
    size_t start = pos_;
    if (kind == StringKind::Single && peek(1) == '\'' && peek(2) == '\'' && peek(3) != '\'' &&
        lex_triple(token, '\'')) {
      return;
    }
    pos_ += prefix + 1;
    bool backslash = kind == StringKind::Escaped || (kind == StringKind::Single && options_.backslash_escapes);
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\\' && backslash && pos_ + 1 < text_.size()) {
        if (kind == StringKind::Single) kind = StringKind::Backslash;
        pos_ += 2;
      } else if (c == '\'') {
        if (peek(1) == '\'') {
          pos_ += 2;
        } else {
          token.kind = TokenKind::String;
          token.string_kind = kind;
          ++pos_;
          return;
        }
      } else {
        ++pos_;
      }
    }
    fail(start, "expected the closing ' of a string");
  }

  // '''...''' or """...""": only when a closing triple follows; otherwise the text is
  // read as an ordinary string or identifier.
  bool lex_triple(Token& token, char quote) {
    const char delimiter[3] = {quote, quote, quote};
    std::string_view rest = text_.substr(pos_ + 3);
    size_t close = rest.find(std::string_view(delimiter, 3));
    if (close == std::string_view::npos) return false;
    token.kind = TokenKind::String;
    token.string_kind = quote == '\'' ? StringKind::TripleSingle : StringKind::TripleDouble;
    pos_ += 3 + close + 3;
    return true;
  }

  // X"...", B"...", R"...", BR'...', RB"..." and their triple-quoted forms: the prefix
  // letters, then a string in either quote with backslash escapes.
  void lex_verbatim_string(Token& token, size_t prefix) {
    size_t start = pos_;
    char quote = text_[pos_ + prefix];
    pos_ += prefix;
    if (peek(1) == quote && peek(2) == quote) {
      const char delimiter[3] = {quote, quote, quote};
      size_t close = text_.find(std::string_view(delimiter, 3), pos_ + 3);
      if (close != std::string_view::npos) {
        token.kind = TokenKind::String;
        token.string_kind = StringKind::Verbatim;
        pos_ = close + 3;
        return;
      }
    }
    ++pos_;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\\' && pos_ + 1 < text_.size()) {
        pos_ += 2;
      } else if (c == quote && peek(1) == quote) {
        pos_ += 2;
      } else if (c == quote) {
        token.kind = TokenKind::String;
        token.string_kind = StringKind::Verbatim;
        ++pos_;
        return;
      } else {
        ++pos_;
      }
    }
    fail(start, std::string("expected the closing ") + quote + " of a string");
  }

  // """a""": the body between the triple quotes is one line without quotes, so the text
  // is also the quoted name "a" with its quotes doubled; the decision looks no further
  // than the triple quotes, so that a rendered text decides alike.
  bool triple_quoted_name(Token& token) {
    const size_t close = text_.find("\"\"\"", pos_ + 3);
    if (close == std::string_view::npos || close == pos_ + 3) return false;
    if (text_.substr(pos_ + 3, close - pos_ - 3).find_first_of("\"\n") != std::string_view::npos) return false;
    token.kind = TokenKind::Word;
    token.quote = QuoteStyle::Double;
    token.has_escape = true;
    pos_ = close + 3;
    return true;
  }

  void lex_quoted_identifier(Token& token, char quote, QuoteStyle style) {
    size_t start = pos_;
    ++pos_;
    const bool backslash = quote == '"' && options_.backslash_escapes;
    while (pos_ < text_.size()) {
      if (backslash && text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
        token.backslash_quote |= text_[pos_ + 1] == quote;
        pos_ += 2;
        continue;
      }
      if (text_[pos_] == quote) {
        if (peek(1) == quote && style != QuoteStyle::Bracket) {
          token.has_escape = true;
          pos_ += 2;
          continue;
        }
        token.kind = TokenKind::Word;
        token.quote = style;
        ++pos_;
        return;
      }
      ++pos_;
    }
    fail(start, std::string("expected the closing ") + quote + " of a quoted identifier");
  }

  // $$...$$, $tag$...$tag$, or the placeholders $1 and $name.
  void lex_dollar(Token& token) {
    size_t start = pos_;
    size_t end = pos_ + 1;
    if (end < text_.size() && has(text_[end], kDigit)) {
      while (end < text_.size() && has(text_[end], kDigit)) ++end;
      token.kind = TokenKind::Placeholder;
      if (end + 1 < text_.size() && text_[end] == '.' && has(text_[end + 1], kDigit)) {
        token.kind = TokenKind::Number;  // $1.50
        ++end;
        while (end < text_.size() && has(text_[end], kDigit)) ++end;
      }
      pos_ = end;
      return;
    }
    if (end < text_.size() && has(text_[end], kWordStart)) {
      while (end < text_.size() && has(text_[end], kWordPart) && text_[end] != '$') ++end;
    }
    if (end >= text_.size() || text_[end] != '$') {
      token.kind = end > start + 1 ? TokenKind::Placeholder : TokenKind::Other;
      // A name may hold UTF-8, whose continuation bytes are no characters of their own.
      if (token.kind == TokenKind::Placeholder) account(start, end);
      pos_ = end;
      return;
    }
    std::string_view delimiter = text_.substr(start, end + 1 - start);
    size_t close = text_.find(delimiter, end + 1);
    if (close == std::string_view::npos) {
      return fail(start, "expected the closing " + std::string(delimiter) + " of a string");
    }
    token.kind = TokenKind::String;
    token.string_kind = StringKind::Dollar;
    pos_ = close + delimiter.size();
  }

  void lex_symbol(Token& token, char c) {
    char n = peek(1);
    char n2 = peek(2);
    switch (c) {
      case '[': return single(token, TokenKind::LBracket);
      case ']': return single(token, TokenKind::RBracket);
      case '{': return single(token, TokenKind::LBrace);
      case '}': return single(token, TokenKind::RBrace);
      case ';': return single(token, TokenKind::Semicolon);
      case '+':
        if (n == '=') return single(token, TokenKind::Operator, 2);  // +=
        return single(token, TokenKind::Plus);
      case '%':
        if (n == '=') return single(token, TokenKind::Operator, 2);  // %=
        if (n == '>') return single(token, TokenKind::Operator, n2 == '>' ? 3 : 2);  // %> %>>
        return single(token, TokenKind::Percent);
      case '^':
        if (n == '@' || n == '=') return single(token, TokenKind::Operator, 2);
        return single(token, TokenKind::Caret);
      case '?':
        if ((n == '|' && n2 != '|') || n == '&') return single(token, TokenKind::Operator, 2);
        return single(token, TokenKind::Question);
      case ':':
        if (n == ':') return single(token, TokenKind::DoubleColon, 2);
        if (n == '=') return single(token, TokenKind::Assign, 2);
        return single(token, TokenKind::Colon);
      case '*':
        if (n == '*') return single(token, TokenKind::DoubleStar, 2);
        if (n == '=') return single(token, TokenKind::Operator, 2);  // *=
        return single(token, TokenKind::Star);
      case '/':
        if (n == '/') return single(token, TokenKind::DoubleSlash, 2);
        if (n == '=') return single(token, TokenKind::Operator, 2);  // /=
        return single(token, TokenKind::Slash);
      case '-':
        if (n == '|' && n2 == '-') return single(token, TokenKind::Operator, 3);
        if (n == '=') return single(token, TokenKind::Operator, 2);  // -=
        if (n == '>' && n2 == '>') return single(token, TokenKind::LongArrow, 3);
        if (n == '>') return single(token, TokenKind::Arrow, 2);
        return single(token, TokenKind::Minus);
      case '=':
        if (n == '>') return single(token, TokenKind::FatArrow, 2);
        if (n == '=') return single(token, TokenKind::DoubleEq, 2);
        return single(token, TokenKind::Eq);
      case '<':
        if (n == '<' || n == '-' || n == '#' || n == '+' || n == '%') {
          if (size_t length = angle_operator_length()) return single(token, TokenKind::Operator, length);
          if (n == '%') return single(token, TokenKind::Operator, 2);  // <%
        }
        if (n == '=' && n2 == '>') return single(token, TokenKind::Spaceship, 3);
        if ((n == '-' && n2 == '>') || (n == '<' && (n2 == '=' || n2 == '|'))) {
          return single(token, TokenKind::Operator, 3);
        }
        if (n == '=') return single(token, TokenKind::LtEq, 2);
        if (n == '>') return single(token, TokenKind::NotEq, 2);
        if (n == '<') return single(token, TokenKind::ShiftLeft, 2);
        if (n == '@') return single(token, TokenKind::ArrowAt, 2);
        return single(token, TokenKind::Lt);
      case '>':
        if (n == '>' && n2 == '=') return single(token, TokenKind::Operator, 3);  // >>=
        if (n == '=') return single(token, TokenKind::GtEq, 2);
        if (n == '>') return single(token, TokenKind::ShiftRight, 2);
        return single(token, TokenKind::Gt);
      case '!':
        if (n == '=') return single(token, TokenKind::BangEq, 2);
        if (n == '~' && n2 == '*') return single(token, TokenKind::BangTildeStar, 3);
        if (n == '~') return single(token, TokenKind::BangTilde, 2);
        return single(token, TokenKind::Bang);
      case '|':
        if (n == '|') return single(token, TokenKind::Concat, 2);
        if (n == '&' && n2 == '>') return single(token, TokenKind::Operator, 3);  // |&>
        if (n == '=') return single(token, TokenKind::Operator, n2 == '|' ? 3 : 2);  // |=| |=
        if (n == '>' && n2 == '>') return single(token, TokenKind::Operator, 3);
        if (n == '>') return single(token, TokenKind::PipeForward, 2);
        return single(token, TokenKind::Pipe);
      case '&':
        if (n == '&') return single(token, n2 == '&' ? TokenKind::Operator : TokenKind::DoubleAmp, n2 == '&' ? 3 : 2);
        if (n == '<' && n2 == '|') return single(token, TokenKind::Operator, 3);  // &<|
        if (n == '<' || n == '>' || n == '=') return single(token, TokenKind::Operator, 2);
        return single(token, TokenKind::Amp);
      case '~':
        if (n == '*') return single(token, TokenKind::TildeStar, 2);
        if (n == '~' && n2 == '*') return single(token, TokenKind::Operator, 3);
        if (n == '=' || n == '~') return single(token, TokenKind::Operator, 2);
        return single(token, TokenKind::Tilde);
      case '#':
        if (n == '>' && n2 == '>') return single(token, TokenKind::HashLongArrow, 3);
        if (n == '>') return single(token, TokenKind::HashArrow, 2);
        if (n == '-') return single(token, TokenKind::Operator, 2);
        return single(token, TokenKind::Hash);
      case '@':
        if (n == '>') return single(token, TokenKind::AtArrow, 2);
        if (n == '@' || n == '?') return single(token, TokenKind::Operator, 2);
        return single(token, TokenKind::At);
      default:
        return other(token);
    }
  }

  // One unknown character, a whole UTF-8 sequence when it starts one.
  void other(Token& token) {
    token.kind = TokenKind::Other;
    ++pos_;
    while (pos_ < text_.size() && (static_cast<unsigned char>(text_[pos_]) & 0xC0) == 0x80) ++pos_;
  }

  std::string_view text_;
  LexOptions options_;
  size_t pos_ = 0;
  std::vector<Token> tokens_;
  uint64_t line_ = 1;
  size_t line_start_ = 0;
  size_t continuation_ = 0;
  bool failed_ = false;
  ParseError error_;
};

}  // namespace

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view text, LexOptions options) {
  return Lexer(text, options).run();
}

}  // namespace sql
