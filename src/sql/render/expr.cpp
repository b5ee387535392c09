// Expressions: one method per kind.
#include <vector>

#include "sql/render/renderer.h"

namespace sql::detail {

namespace {

// Maps each LIKE-family operator to its keyword, with SIMILAR TO as two words; a value outside the
// listed cases falls back to LIKE.
std::string_view like_text(LikeKind kind) {
  switch (kind) {
    case LikeKind::Like: return "LIKE";
    case LikeKind::ILike: return "ILIKE";
    case LikeKind::SimilarTo: return "SIMILAR TO";
    case LikeKind::RLike: return "RLIKE";
    case LikeKind::Regexp: return "REGEXP";
    case LikeKind::Glob: return "GLOB";
    case LikeKind::Match: return "MATCH";
  }
  return "LIKE";
}

std::string_view quantifier_text(Quantifier quantifier) {
  switch (quantifier) {
    case Quantifier::Any: return "ANY";
    case Quantifier::All: return "ALL";
    case Quantifier::Some: return "SOME";
  }
  return "ANY";
}

// Returns the opening word with its parenthesis attached; every kind not listed gets "CAST(",
// though the Cast renderer returns early for DoubleColon before it would reach here.
std::string_view cast_name(CastKind kind) {
  switch (kind) {
    case CastKind::TryCast: return "TRY_CAST(";
    case CastKind::SafeCast: return "SAFE_CAST(";
    case CastKind::Convert: return "CONVERT(";
    default: return "CAST(";
  }
}

// Each side keyword carries its trailing space so Trim can write it directly before the characters
// or FROM; None yields nothing.
std::string_view trim_side(TrimSide side) {
  switch (side) {
    case TrimSide::Both: return "BOTH ";
    case TrimSide::Leading: return "LEADING ";
    case TrimSide::Trailing: return "TRAILING ";
    case TrimSide::None: break;
  }
  return "";
}

// Each text opens the parenthesis that the Grouping renderer closes after the items.
std::string_view grouping_text(GroupingKind kind) {
  switch (kind) {
    case GroupingKind::Rollup: return "ROLLUP (";
    case GroupingKind::Cube: return "CUBE (";
    case GroupingKind::GroupingSets: return "GROUPING SETS (";
  }
  return "ROLLUP (";
}

// DISTINCT FROM ends in a space because the right operand is written directly after it; the other
// tests either end the expression or take a form after a space.
std::string_view is_text(IsTest test) {
  switch (test) {
    case IsTest::Null: return "NULL";
    case IsTest::True: return "TRUE";
    case IsTest::False: return "FALSE";
    case IsTest::Unknown: return "UNKNOWN";
    case IsTest::DistinctFrom: return "DISTINCT FROM ";
    case IsTest::Json: return "JSON";
    case IsTest::Normalized: return "NORMALIZED";
  }
  return "NULL";
}

// Word operators end in a space so the operand stays a separate token, while symbol operators join
// it directly. Bang and Factorial share "!" and are told apart only by where the Unary renderer
// places it: Factorial and OuterJoin are written after the operand.
std::string_view unary_text(UnaryOp op) {
  switch (op) {
    case UnaryOp::Minus: return "-";
    case UnaryOp::Plus: return "+";
    case UnaryOp::Not: return "NOT ";
    case UnaryOp::BitNot: return "~";
    case UnaryOp::Bang: return "!";
    case UnaryOp::Factorial: return "!";
    case UnaryOp::Prior: return "PRIOR ";
    case UnaryOp::ConnectByRoot: return "CONNECT_BY_ROOT ";
    case UnaryOp::OuterJoin: return "(+)";
    case UnaryOp::Abs: return "@ ";  // @x would read as a variable
    case UnaryOp::Unpack: return "*";
    case UnaryOp::Final: return "FINAL ";
    case UnaryOp::Running: return "RUNNING ";
    case UnaryOp::Binary: return "BINARY ";
  }
  return "-";
}

// Two short chains fit in place; longer ones take the heap.
constexpr size_t kInlineChain = 16;

}  // namespace

// Items are separated by ", "; an empty list writes nothing.
void Renderer::exprs(List<Expr> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) put(", ");
    expr(*items[i]);
  }
}

void Renderer::node(const Identifier& node) { ident(node.ident); }

// The parts are rendered as an object name, so they come out joined by dots, each part with its
// own quoting.
void Renderer::node(const CompoundIdentifier& node) { object_name(ObjectName{node.parts}); }

void Renderer::node(const Literal& node) { literal(node.value); }

void Renderer::node(const TypedString& node) {
  data_type(*node.type);
  // _utf8mb4'abc' stays joined; a prefixed string (_binary X'41') needs the space that
  // keeps its prefix from joining the charset's name.
  const bool quote_first = node.value.string_kind == StringKind::Single ||
                           node.value.string_kind == StringKind::Backslash;
  // Only an introducer followed by a plain '...' or backslash-read literal is written joined; a
  // typed literal with no introducer, such as DATE '2024-01-01', always takes the space.
  if (!node.introducer || !quote_first) put(' ');
  literal(node.value);
}

// A placeholder is written exactly as its stored text.
void Renderer::node(const Placeholder& node) { put(node.text); }

// An empty qualifier gives a bare *; otherwise the dotted name precedes it, as t.* or s.t.*, and
// any modifiers follow.
void Renderer::node(const Wildcard& node) {
  if (!node.qualifier.parts.empty()) {
    object_name(node.qualifier);
    put('.');
  }
  put('*');
  star_modifiers(node.modifiers);
}

// Each modifier opens with a space; a Pattern modifier writes its stored pattern text in place of
// a keyword. The item list is then written with or without parentheses as the tree records, so
// both EXCLUDE (a, b) and EXCLUDE a keep their form.
void Renderer::star_modifiers(List<StarModifier> modifiers) {
  for (const StarModifier* modifier : modifiers) {
    switch (modifier->modifier) {
      case StarModifierKind::Exclude: put(" EXCLUDE "); break;
      case StarModifierKind::Except: put(" EXCEPT "); break;
      case StarModifierKind::Replace: put(" REPLACE "); break;
      case StarModifierKind::Rename: put(" RENAME "); break;
      case StarModifierKind::Apply: put(" APPLY "); break;
      case StarModifierKind::Pattern:
        put(' ');
        put(modifier->pattern);
        put(' ');
        break;
    }
    if (modifier->parenthesized) put('(');
    aliased_list(modifier->items);
    if (modifier->parenthesized) put(')');
  }
}

// Writes a prefix operator and its operand, then inspects the first character the operand
// produced.
void Renderer::operand_after(std::string_view op, const Expr& operand) {
  put(op);
  // "- -1" must not become the comment "--1", nor "~ ~x" the operator "~~".
  size_t at = out_.size();
  expr(operand);
  // A space is inserted only when the operand wrote something, the operator does not already end
  // in a space (NOT, PRIOR and the like), and that character is one that could merge with the
  // operator. Example: Minus over the literal -1 first gives "--1"; at points at the second '-',
  // and the insert turns it into "- -1".
  if (at < out_.size() && at > 0 && op.back() != ' ' &&
      std::string_view("-~=*").find(out_[at]) != std::string_view::npos) {
    out_.insert(at, 1, ' ');
  }
}

void Renderer::node(const Unary& node) {
  // Postfix forms: the operand is written first, giving x! or a(+).
  if (node.op == UnaryOp::Factorial || node.op == UnaryOp::OuterJoin) {
    expr(*node.operand);
    return put(unary_text(node.op));
  }
  operand_after(unary_text(node.op), *node.operand);
}

// Left-deep chains (a + b + c ...) are rendered in a loop over their left operands, so
// that a chain of any length takes one level of stack.
void Renderer::node(const Binary& node) {
  // The first kInlineChain links are recorded on the stack; the array is left uninitialized
  // because only entries below length are read while the chain fits in it.
  const Binary* inline_chain[kInlineChain];
  std::vector<const Binary*> heap_chain;
  size_t length = 0;
  const Expr* leftmost = &node;
  // Walks down the left operands while they are Binary nodes; link 0 is the outermost operation,
  // and leftmost ends as the first operand that is not Binary.
  for (const Binary* link = &node; link; link = as<Binary>(link->left)) {
    if (length < kInlineChain) {
      inline_chain[length] = link;
    } else {
      // On the first overflow the inline links are copied over, so the vector holds the whole
      // chain in order and from then on chain reads only the vector.
      if (heap_chain.empty()) heap_chain.assign(inline_chain, inline_chain + kInlineChain);
      heap_chain.push_back(link);
    }
    ++length;
    leftmost = link->left;
  }
  const Binary* const* chain = heap_chain.empty() ? inline_chain : heap_chain.data();
  expr(*leftmost);
  // Replays the chain from the innermost link outward. For a + b - c, stored as Binary(Binary(a,
  // +, b), -, c), link 0 is the - and link 1 the +, so the output is a, then " + b", then " - c".
  // No parentheses are added here: right operands recurse through expr, and any grouping must come
  // from Nested nodes in the tree.
  for (size_t i = length; i-- > 0;) {
    const Binary& link = *chain[i];
    put(' ');
    // A Custom operator is written from its own text; every other operator comes from
    // binary_op_text.
    put(link.op == BinaryOp::Custom ? link.op_text : binary_op_text(link.op));
    put(' ');
    expr(*link.right);
  }
}

// Parentheses from the source, with an optional alias inside them: (x AS y).
void Renderer::node(const Nested& node) {
  put('(');
  expr(*node.inner);
  if (node.alias) {
    put(" AS ");
    ident(*node.alias);
  }
  put(')');
}

void Renderer::node(const Tuple& node) {
  put('(');
  exprs(node.items);
  put(')');
}

// A normalization form goes before NORMALIZED, a JSON form after JSON, and DISTINCT FROM takes a
// right operand; form is ignored for every other test.
void Renderer::node(const Is& node) {
  expr(*node.operand);
  put(node.negated ? " IS NOT " : " IS ");
  if (node.test == IsTest::Normalized && !node.form.empty()) {
    put(node.form);
    put(' ');
  }
  put(is_text(node.test));
  if (node.test == IsTest::DistinctFrom) expr(*node.right);
  if (node.test == IsTest::Json && !node.form.empty()) {
    put(' ');
    put(node.form);
  }
}

void Renderer::node(const InList& node) {
  expr(*node.operand);
  if (node.global) put(" GLOBAL");
  put(node.negated ? " NOT IN " : " IN ");
  // A bare list writes only its first item, without parentheses, so items must hold at least one
  // entry.
  if (node.bare) return expr(*node.items.front());
  put('(');
  exprs(node.items);
  put(')');
}

void Renderer::node(const InSubquery& node) {
  expr(*node.operand);
  if (node.global) put(" GLOBAL");
  put(node.negated ? " NOT IN (" : " IN (");
  query(*node.subquery);
  put(')');
}

void Renderer::node(const InUnnest& node) {
  expr(*node.operand);
  put(node.negated ? " NOT IN UNNEST(" : " IN UNNEST(");
  expr(*node.array);
  put(')');
}

void Renderer::node(const Between& node) {
  expr(*node.operand);
  put(node.negated ? " NOT BETWEEN " : " BETWEEN ");
  // An unspecified kind writes neither SYMMETRIC nor ASYMMETRIC.
  if (node.between == BetweenKind::Symmetric) put("SYMMETRIC ");
  if (node.between == BetweenKind::Asymmetric) put("ASYMMETRIC ");
  expr(*node.low);
  put(" AND ");
  expr(*node.high);
}

void Renderer::node(const Like& node) {
  expr(*node.operand);
  // Gives " NOT LIKE " or " LIKE " around the keyword from like_text, with one space on each side.
  put(node.negated ? " NOT " : " ");
  put(like_text(node.like));
  put(' ');
  expr(*node.pattern);
  if (node.escape) {
    put(" ESCAPE ");
    expr(*node.escape);
  }
}

void Renderer::node(const Quantified& node) {
  put(quantifier_text(node.quantifier));
  put(" (");
  // A subquery wins over the item list when both are set; with neither, ANY () is written.
  if (node.subquery) {
    query(*node.subquery);
  } else {
    exprs(node.items);
  }
  put(')');
}

// The simple form has an operand after CASE and the searched form has none; WHEN clauses follow in
// order, and ELSE only when present.
void Renderer::node(const Case& node) {
  put("CASE");
  if (node.operand) {
    put(' ');
    expr(*node.operand);
  }
  for (const WhenClause* when : node.whens) {
    put(" WHEN ");
    expr(*when->condition);
    put(" THEN ");
    expr(*when->result);
  }
  if (node.otherwise) {
    put(" ELSE ");
    expr(*node.otherwise);
  }
  put(" END");
}

void Renderer::node(const Cast& node) {
  // The postfix x::type form returns here, so FORMAT is never written for it.
  if (node.cast == CastKind::DoubleColon) {
    expr(*node.expr);
    put("::");
    return data_type(*node.type);
  }
  put(cast_name(node.cast));
  expr(*node.expr);
  // CONVERT separates its operand and type with a comma and every other function uses AS:
  // CONVERT(x, INT) against CAST(x AS INT).
  put(node.cast == CastKind::Convert ? ", " : " AS ");
  data_type(*node.type);
  if (node.format) {
    put(" FORMAT ");
    expr(*node.format);
  }
  put(')');
}

void Renderer::node(const Extract& node) {
  put("EXTRACT(");
  ident(node.field);
  // A field with an argument renders as field(argument) before FROM.
  if (node.field_argument) {
    put('(');
    ident(*node.field_argument);
    put(')');
  }
  put(" FROM ");
  expr(*node.source);
  put(')');
}

void Renderer::node(const PositionOf& node) {
  put("POSITION(");
  expr(*node.needle);
  put(" IN ");
  expr(*node.haystack);
  put(')');
}

void Renderer::node(const Substring& node) {
  put("SUBSTRING(");
  expr(*node.expr);
  // SIMILAR always writes ESCAPE too, so escape must be set whenever similar is.
  if (node.similar) {
    put(" SIMILAR ");
    expr(*node.similar);
    put(" ESCAPE ");
    expr(*node.escape);
  }
  auto part = [&](std::string_view word, const Expr* value) {
    if (!value) return;
    put(word);
    expr(*value);
  };
  // FOR and FROM are each written only if present; length_first keeps the FOR ... FROM order of
  // the source, otherwise FROM comes first, as in SUBSTRING(s FROM 2 FOR 3).
  if (node.length_first) part(" FOR ", node.length);
  part(" FROM ", node.from);
  if (!node.length_first) part(" FOR ", node.length);
  put(')');
}

void Renderer::node(const Trim& node) {
  put("TRIM(");
  put(trim_side(node.side));
  if (node.characters) {
    expr(*node.characters);
    put(' ');
  }
  // FROM is always written, so a trim with no side and no characters renders as TRIM(FROM x).
  put("FROM ");
  expr(*node.expr);
  put(')');
}

void Renderer::node(const Overlay& node) {
  put("OVERLAY(");
  expr(*node.expr);
  put(" PLACING ");
  expr(*node.placing);
  put(" FROM ");
  expr(*node.from);
  if (node.length) {
    put(" FOR ");
    expr(*node.length);
  }
  put(')');
}

void Renderer::node(const Interval& node) {
  put("INTERVAL ");
  expr(*node.value);
  // Units are upper-cased, and a precision is written only together with its unit, as DAY(2) or TO
  // SECOND(3).
  if (!node.unit.empty()) {
    put(' ');
    upper(node.unit);
    if (!node.precision.empty()) {
      put('(');
      put(node.precision);
      put(')');
    }
  }
  if (!node.to_unit.empty()) {
    put(" TO ");
    upper(node.to_unit);
    if (!node.to_precision.empty()) {
      put('(');
      put(node.to_precision);
      put(')');
    }
  }
  // Further value and unit pairs follow the first, each part separated by a single space.
  for (const IntervalPart* part : node.more) {
    put(' ');
    expr(*part->value);
    put(' ');
    upper(part->unit);
  }
}

void Renderer::node(const Subquery& node) {
  put('(');
  query(*node.query);
  put(')');
}

void Renderer::node(const Exists& node) {
  put("EXISTS (");
  query(*node.query);
  put(')');
}

void Renderer::node(const Array& node) {
  // At most one prefix is written: a type name wins over MAP, which wins over ARRAY; with none the
  // result is a bare [a, b].
  if (node.type) {
    data_type(*node.type);
  } else if (node.map) {
    put("MAP");
  } else if (node.keyword) {
    put("ARRAY");
  }
  put('[');
  exprs(node.items);
  put(']');
}

void Renderer::node(const Dict& node) {
  // Entries are written as key: value pairs, with MAP before the brace only for the map form.
  put(node.map ? "MAP {" : "{");
  for (size_t i = 0; i < node.entries.size(); ++i) {
    if (i) put(", ");
    expr(*node.entries[i]->key);
    put(": ");
    expr(*node.entries[i]->value);
  }
  put('}');
}

void Renderer::node(const Subscript& node) {
  expr(*node.base);
  put('[');
  // Either bound may be absent, so a[i], a[i:], a[:j] and a[:] all keep their form; slice alone
  // decides whether the colon appears.
  if (node.index) expr(*node.index);
  if (node.slice) {
    put(':');
    if (node.end) expr(*node.end);
  }
  put(']');
}

void Renderer::node(const FieldAccess& node) {
  expr(*node.base);
  put('.');
  // With star set, base.* ends the expression and field is not written.
  if (node.star) return put('*');
  ident(node.field);
}

void Renderer::node(const JsonAccess& node) {
  expr(*node.base);
  put(':');
  // Without an index the key is written as an identifier (col:key); with one, the bracketed index
  // is written and key is not used.
  if (!node.index) return ident(node.key);
  put('[');
  expr(*node.index);
  put(']');
}

void Renderer::node(const Lambda& node) {
  // Writes each parameter followed by its type when param_types has a non-null entry at that
  // position; param_types may be shorter than params.
  auto params = [&] {
    for (size_t i = 0; i < node.params.size(); ++i) {
      if (i) put(", ");
      ident(node.params[i]);
      if (i < node.param_types.size() && node.param_types[i]) {
        put(' ');
        data_type(*node.param_types[i]);
      }
    }
  };
  switch (node.syntax) {
    case LambdaSyntax::Arrow:
      params();
      put(" -> ");
      break;
    case LambdaSyntax::ParenArrow:
      put('(');
      params();
      put(") -> ");
      break;
    case LambdaSyntax::Keyword:
      put("LAMBDA ");
      // The keyword form goes through idents, so parameter types are never written for it.
      idents(node.params);
      put(": ");
      break;
  }
  expr(*node.body);
}

void Renderer::node(const Collate& node) {
  expr(*node.expr);
  put(" COLLATE ");
  object_name(node.collation);
}

void Renderer::node(const AtTimeZone& node) {
  expr(*node.expr);
  put(" AT TIME ZONE ");
  expr(*node.zone);
}

void Renderer::node(const Grouping& node) {
  put(grouping_text(node.grouping));
  exprs(node.items);
  put(')');
}

void Renderer::node(const AdjacentStrings& node) {
  for (size_t i = 0; i < node.parts.size(); ++i) {
    if (i) put(' ');
    expr(*node.parts[i]);
  }
}

void Renderer::node(const ListComprehension& node) {
  put('[');
  expr(*node.element);
  put(" FOR ");
  idents(node.variables);
  put(" IN ");
  expr(*node.source);
  if (node.condition) {
    put(" IF ");
    expr(*node.condition);
  }
  put(']');
}

void Renderer::node(const MethodCall& node) {
  expr(*node.base);
  put('.');
  // this-> is needed because the parameter named node hides the member functions of the same name.
  this->node(*node.call);
}

void Renderer::node(const MatchAgainst& node) {
  put("MATCH (");
  exprs(node.columns);
  put(") AGAINST (");
  expr(*node.against);
  if (!node.modifier.empty()) {
    put(' ');
    put(node.modifier);
  }
  put(')');
}

void Renderer::node(const NextValue& node) {
  put("NEXT VALUE FOR ");
  object_name(node.sequence);
  if (node.over) {
    put(" OVER ");
    window_spec(*node.over);
  }
}

void Renderer::function_arg(const FunctionArg& arg) {
  // Value, KeyValue and Colon write key and value and then return, so they never get an alias; the
  // other kinds fall through to the value and optional alias. Labeled gives name value, while
  // FatArrow and Assign give name => value and name := value.
  switch (arg.op) {
    case ArgOperator::Labeled:
      ident(*arg.name);
      put(' ');
      break;
    case ArgOperator::Value:
      expr(*arg.key);
      put(" VALUE ");
      return expr(*arg.value);
    case ArgOperator::KeyValue:
      put("KEY ");
      expr(*arg.key);
      put(" VALUE ");
      return expr(*arg.value);
    case ArgOperator::Colon:
      expr(*arg.key);
      put(": ");
      return expr(*arg.value);
    case ArgOperator::FatArrow:
    case ArgOperator::Assign:
      ident(*arg.name);
      put(arg.op == ArgOperator::Assign ? " := " : " => ");
      break;
    case ArgOperator::None:
      break;
  }
  expr(*arg.value);
  if (arg.alias) {
    put(" AS ");
    ident(*arg.alias);
  }
}

void Renderer::function_args(List<FunctionArg> args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) put(", ");
    function_arg(*args[i]);
  }
}

// Each present part opens with its own space, so clauses can be chained after anything already
// written.
void Renderer::call_clause(const CallClause& clause) {
  if (!clause.words.empty()) {
    put(' ');
    put(clause.words);
  }
  if (clause.type) {
    put(' ');
    data_type(*clause.type);
  }
  if (clause.value) {
    put(' ');
    expr(*clause.value);
  }
  if (clause.has_columns) {
    put(clause.columns_parenthesized ? " (" : " ");
    column_defs(clause.columns);
    if (clause.columns_parenthesized) put(')');
  }
}

// The clauses of a call; first in its parentheses (JSON_OBJECT(ABSENT ON NULL)), the
// first opens without a space.
void Renderer::call_clauses(bool first_in_call, List<CallClause> clauses) {
  size_t at = out_.size();
  for (const CallClause* clause : clauses) call_clause(*clause);
  // When the clauses open the parentheses, the leading space is dropped, turning JSON_OBJECT(
  // ABSENT ON NULL) into JSON_OBJECT(ABSENT ON NULL); nothing is erased if no clause wrote
  // anything.
  if (first_in_call && out_.size() > at) out_.erase(at, 1);
}

void Renderer::column_defs(List<ColumnDef> columns) {
  for (size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef& column = *columns[i];
    if (i) put(", ");
    size_t at = out_.size();
    if (column.name) ident(*column.name);
    if (column.type) {
      put(' ');
      data_type(*column.type);
    }
    for (const CallClause* option : column.options) call_clause(*option);
    if (!column.name) out_.erase(at, 1);  // NESTED ...: its first option opens with a space
  }
}

void Renderer::node(const Function& function) {
  // A constructor type, when set, is written in place of the function name.
  if (function.constructor_type) {
    data_type(*function.constructor_type);
  } else {
    object_name(function.name);
  }
  // A separate parameter list renders as name(params)(args).
  if (function.has_parameters) {
    put('(');
    function_args(function.parameters);
    put(')');
  }
  put('(');
  if (function.subquery) query(*function.subquery);
  if (function.quantifier == ArgQuantifier::Distinct) put("DISTINCT ");
  if (function.quantifier == ArgQuantifier::All) put("ALL ");
  function_args(function.args);
  // The clauses count as first in the call only when there are no arguments and no subquery;
  // otherwise their leading space separates them from what precedes.
  call_clauses(function.args.empty() && !function.subquery, function.clauses);
  // nulls_inside is written inside the parentheses after the arguments, while nulls is written
  // after the closing parenthesis, so each position keeps its form.
  if (function.nulls_inside != NullTreatment::None) {
    put(function.nulls_inside == NullTreatment::Ignore ? " IGNORE NULLS" : " RESPECT NULLS");
  }
  if (function.order_by) {
    put(' ');
    order_by(*function.order_by);
  }
  if (function.limit) {
    put(" LIMIT ");
    expr(*function.limit);
  }
  // After the closing parenthesis the trailing modifiers follow in a fixed order: FROM FIRST/LAST,
  // NULLS, WITHIN GROUP, KEEP, FILTER, OVER.
  put(')');
  if (function.from != NthFrom::None) put(function.from == NthFrom::First ? " FROM FIRST" : " FROM LAST");
  if (function.nulls != NullTreatment::None) {
    put(function.nulls == NullTreatment::Ignore ? " IGNORE NULLS" : " RESPECT NULLS");
  }
  if (function.within_group) {
    put(" WITHIN GROUP (");
    order_by(*function.within_group);
    put(')');
  }
  if (function.keep) {
    put(function.keep_last ? " KEEP (DENSE_RANK LAST " : " KEEP (DENSE_RANK FIRST ");
    order_by(*function.keep);
    put(')');
  }
  if (function.filter) {
    put(" FILTER (WHERE ");
    expr(*function.filter);
    put(')');
  }
  // An inline window spec wins over a named window.
  if (function.over) {
    put(" OVER ");
    window_spec(*function.over);
  } else if (function.over_name) {
    put(" OVER ");
    ident(*function.over_name);
  }
}

void Renderer::window_spec(const WindowSpec& window) {
  put('(');
  // space records that something has been written, so parts are separated by single spaces with
  // none after the opening parenthesis; an empty spec gives ().
  bool space = false;
  if (window.base) {
    ident(*window.base);
    space = true;
  }
  if (!window.partition_by.empty()) {
    if (space) put(' ');
    put("PARTITION BY ");
    exprs(window.partition_by);
    space = true;
  }
  if (window.order_by) {
    if (space) put(' ');
    order_by(*window.order_by);
    space = true;
  }
  if (window.frame) {
    if (space) put(' ');
    const WindowFrame& frame = *window.frame;
    // Any units other than Rows and Range are written as GROUPS.
    put(frame.units == FrameUnits::Rows ? "ROWS " : frame.units == FrameUnits::Range ? "RANGE " : "GROUPS ");
    // Without BETWEEN only the start bound is written, as in ROWS UNBOUNDED PRECEDING.
    if (frame.between) {
      put("BETWEEN ");
      frame_bound(frame.start);
      put(" AND ");
      frame_bound(frame.end);
    } else {
      frame_bound(frame.start);
    }
    switch (frame.exclude) {
      case FrameExclude::None: break;
      case FrameExclude::CurrentRow: put(" EXCLUDE CURRENT ROW"); break;
      case FrameExclude::Group: put(" EXCLUDE GROUP"); break;
      case FrameExclude::Ties: put(" EXCLUDE TIES"); break;
      case FrameExclude::NoOthers: put(" EXCLUDE NO OTHERS"); break;
    }
  }
  put(')');
}

void Renderer::frame_bound(const FrameBound& bound) {
  switch (bound.kind) {
    case FrameBoundKind::UnboundedPreceding: return put("UNBOUNDED PRECEDING");
    case FrameBoundKind::UnboundedFollowing: return put("UNBOUNDED FOLLOWING");
    case FrameBoundKind::CurrentRow: return put("CURRENT ROW");
    case FrameBoundKind::Preceding:
      expr(*bound.offset);
      return put(" PRECEDING");
    case FrameBoundKind::Following:
      expr(*bound.offset);
      return put(" FOLLOWING");
  }
}

// word is the clause's first keyword (query_tail passes SORT for SORT BY); SIBLINGS goes between
// it and BY.
void Renderer::order_by(const OrderBy& order, std::string_view word) {
  put(word);
  put(order.siblings ? " SIBLINGS BY " : " BY ");
  // ORDER BY ALL takes one shared direction and nulls order, and the item list is not written.
  if (order.all) {
    put("ALL");
    return sort_options(order.all_direction, order.all_nulls);
  }
  for (size_t i = 0; i < order.items.size(); ++i) {
    const OrderByItem& item = *order.items[i];
    if (i) put(", ");
    expr(*item.expr);
    if (!item.using_operator.empty()) {
      put(" USING ");
      put(item.using_operator);
    }
    sort_options(item.direction, item.nulls);
    if (item.fill) {
      put(" WITH FILL");
      if (item.fill->from) {
        put(" FROM ");
        expr(*item.fill->from);
      }
      if (item.fill->to) {
        put(" TO ");
        expr(*item.fill->to);
      }
      if (item.fill->step) {
        put(" STEP ");
        expr(*item.fill->step);
      }
    }
  }
  // INTERPOLATE may stand alone; its parentheses appear only when it has entries.
  if (order.interpolate) {
    put(" INTERPOLATE");
    if (!order.interpolations.empty()) put(" (");
    for (size_t i = 0; i < order.interpolations.size(); ++i) {
      const Interpolation& each = *order.interpolations[i];
      if (i) put(", ");
      ident(each.column);
      if (each.value) {
        put(" AS ");
        expr(*each.value);
      }
    }
    if (!order.interpolations.empty()) put(')');
  }
}

// Direction and nulls order are written only when the tree records them, so an unmarked item stays
// unmarked.
void Renderer::sort_options(SortDirection direction, NullsOrder nulls) {
  if (direction == SortDirection::Asc) put(" ASC");
  if (direction == SortDirection::Desc) put(" DESC");
  if (nulls == NullsOrder::First) put(" NULLS FIRST");
  if (nulls == NullsOrder::Last) put(" NULLS LAST");
}

}  // namespace sql::detail
