// Names, literals and data types.
#include "sql/ascii_case.h"
#include "sql/render/renderer.h"

namespace sql::detail {

namespace {

// Wraps value in quote, doubling each quote inside it, so a"b becomes "a""b"; the per-character
// loop is skipped when value holds no quote.
void quoted(std::string& out, std::string_view value, char quote) {
  out.push_back(quote);
  if (value.find(quote) == std::string_view::npos) {
    out.append(value);
  } else {
    for (char c : value) {
      out.push_back(c);
      if (c == quote) out.push_back(quote);
    }
  }
  out.push_back(quote);
}

// Opening text of each string kind; every kind not listed, including Single and Backslash, opens
// with a plain quote. Verbatim opens with nothing because its text already holds the whole
// literal.
std::string_view string_prefix(StringKind kind) {
  switch (kind) {
    case StringKind::Escaped: return "E'";
    case StringKind::National: return "N'";
    case StringKind::Unicode: return "U&'";
    case StringKind::Hex: return "X'";
    case StringKind::Bit: return "B'";
    case StringKind::Raw: return "R'";
    case StringKind::TripleSingle: return "'''";
    case StringKind::TripleDouble: return "\"\"\"";
    case StringKind::Verbatim: return "";
    case StringKind::Double: return "\"";
    default: return "'";
  }
}

// Only the triple, verbatim and double kinds differ from a closing plain quote; prefixed kinds
// such as E'...' close with '.
std::string_view string_suffix(StringKind kind) {
  switch (kind) {
    case StringKind::TripleSingle: return "'''";
    case StringKind::TripleDouble: return "\"\"\"";
    case StringKind::Verbatim: return "";
    case StringKind::Double: return "\"";
    default: return "'";
  }
}

}  // namespace

void Renderer::ident(const Ident& ident) {
  switch (ident.quote) {
    case QuoteStyle::None: put(ident.value); break;
    case QuoteStyle::Double: quoted(out_, ident.value, '"'); break;
    case QuoteStyle::Backtick: quoted(out_, ident.value, '`'); break;
    // The value is written between brackets as stored, with no escaping.
    case QuoteStyle::Bracket:
      put('[');
      put(ident.value);
      put(']');
      break;
    case QuoteStyle::Single:  // kept with its escapes as written
      put('\'');
      put(ident.value);
      put('\'');
      break;
  }
}

void Renderer::idents(std::span<const Ident> list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) put(", ");
    ident(list[i]);
  }
}

// " (a, b)", or nothing for no columns.
void Renderer::column_list(std::span<const Ident> columns) {
  if (columns.empty()) return;
  put(" (");
  idents(columns);
  put(')');
}

void Renderer::object_name(const ObjectName& name) {
  for (size_t i = 0; i < name.parts.size(); ++i) {
    if (i) put('.');
    ident(name.parts[i]);
  }
}

// Upper-cases character by character with ascii_upper.
void Renderer::upper(std::string_view word) {
  for (char c : word) put(ascii_upper(c));
}

void Renderer::literal(const LiteralValue& value) {
  switch (value.kind) {
    // Numbers are written as their source text, so 1.50 or 1e3 keep their form.
    case LiteralKind::Number:
      put(value.text);
      return;
    case LiteralKind::Boolean:
      put(value.boolean ? "TRUE" : "FALSE");
      return;
    case LiteralKind::Null:
      put("NULL");
      return;
    case LiteralKind::String:
      break;
  }
  // Dollar strings wrap their text in the same $tag$ on both sides.
  if (value.string_kind == StringKind::Dollar) {
    put('$');
    put(value.tag);
    put('$');
    put(value.text);
    put('$');
    put(value.tag);
    put('$');
    return;
  }
  put(string_prefix(value.string_kind));
  put(value.text);
  put(string_suffix(value.string_kind));
  // UESCAPE follows the closing quote, with its character in single quotes.
  if (!value.uescape.empty()) {
    put(" UESCAPE '");
    put(value.uescape);
    put('\'');
  }
}

// Writes the name, extra words, bracketed arguments, suffix words, then array dimensions. An
// angle-bracket type with a field written with a colon gives STRUCT<a: INT NOT NULL>; parentheses
// with a literal argument give VARCHAR(10); each dimension adds [size], and an empty size gives
// [].
void Renderer::data_type(const DataType& type) {
  object_name(type.name);
  for (const Ident& word : type.words) {
    put(' ');
    ident(word);
  }
  if (type.brackets != TypeBrackets::None) {
    bool angle = type.brackets == TypeBrackets::Angle;
    put(angle ? '<' : '(');
    for (size_t i = 0; i < type.args.size(); ++i) {
      if (i) put(", ");
      const TypeArg& arg = type.args[i];
      if (arg.field) {
        ident(*arg.field);
        put(arg.colon ? ": " : " ");
      }
      if (arg.type) {
        data_type(*arg.type);
      } else {
        put(arg.literal);
      }
      if (arg.not_null) put(" NOT NULL");
    }
    put(angle ? '>' : ')');
  }
  for (const Ident& word : type.suffix) {
    put(' ');
    ident(word);
  }
  for (std::string_view size : type.dimensions) {
    put('[');
    put(size);
    put(']');
  }
}

}  // namespace sql::detail
