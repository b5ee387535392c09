// Expressions: the Pratt loop over infix and postfix operators.
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

// Reserved words that may stand inside the branches of c ? a : b.
bool continues_ternary(Keyword keyword) {
  // Used by ternary_ahead. Any other reserved word clears the unpaired '?' at its bracket depth,
  // but these words can sit inside a branch. So in x ? y IS NULL : z, the IS and NULL keep the '?'
  // open until the ':' pairs with it.
  switch (keyword) {
    case Keyword::Case: case Keyword::When: case Keyword::Then: case Keyword::Else: case Keyword::End:
    case Keyword::And: case Keyword::Or: case Keyword::Not: case Keyword::Is: case Keyword::In:
    case Keyword::Null: case Keyword::True: case Keyword::False: case Keyword::Like: case Keyword::Between:
    case Keyword::Ilike: case Keyword::Distinct: case Keyword::Interval: case Keyword::Collate:
      return true;
    default:
      return false;
  }
}

// A symbol operator's node kind and its binding power. infix_precedence returns the power, and
// parse_infix passes it on as the minimum for the right operand.
struct OperatorInfo {
  BinaryOp op;
  int precedence;
};

// A symbol token's operator, or nullopt when the token cannot continue an expression. Both
// Operator and At map to Custom, whose text parse_infix keeps in op_text.
std::optional<OperatorInfo> binary_operator(TokenKind kind) {
  switch (kind) {
    case TokenKind::Eq: return OperatorInfo{BinaryOp::Eq, kPrecCompare};
    case TokenKind::DoubleEq: return OperatorInfo{BinaryOp::DoubleEq, kPrecCompare};
    case TokenKind::NotEq: return OperatorInfo{BinaryOp::NotEq, kPrecCompare};
    case TokenKind::BangEq: return OperatorInfo{BinaryOp::BangEq, kPrecCompare};
    case TokenKind::Lt: return OperatorInfo{BinaryOp::Lt, kPrecCompare};
    case TokenKind::Gt: return OperatorInfo{BinaryOp::Gt, kPrecCompare};
    case TokenKind::LtEq: return OperatorInfo{BinaryOp::LtEq, kPrecCompare};
    case TokenKind::GtEq: return OperatorInfo{BinaryOp::GtEq, kPrecCompare};
    case TokenKind::Spaceship: return OperatorInfo{BinaryOp::Spaceship, kPrecCompare};
    case TokenKind::Plus: return OperatorInfo{BinaryOp::Plus, kPrecAdd};
    case TokenKind::Minus: return OperatorInfo{BinaryOp::Minus, kPrecAdd};
    case TokenKind::Star: return OperatorInfo{BinaryOp::Multiply, kPrecMultiply};
    case TokenKind::Slash: return OperatorInfo{BinaryOp::Divide, kPrecMultiply};
    case TokenKind::DoubleSlash: return OperatorInfo{BinaryOp::IntegerDivide, kPrecMultiply};
    case TokenKind::Percent: return OperatorInfo{BinaryOp::Modulo, kPrecMultiply};
    case TokenKind::DoubleStar: return OperatorInfo{BinaryOp::Power, kPrecPower};
    case TokenKind::Caret: return OperatorInfo{BinaryOp::Caret, kPrecPower};
    case TokenKind::Concat: return OperatorInfo{BinaryOp::Concat, kPrecOther};
    case TokenKind::Pipe: return OperatorInfo{BinaryOp::BitOr, kPrecOther};
    case TokenKind::Amp: return OperatorInfo{BinaryOp::BitAnd, kPrecOther};
    case TokenKind::ShiftLeft: return OperatorInfo{BinaryOp::ShiftLeft, kPrecOther};
    case TokenKind::ShiftRight: return OperatorInfo{BinaryOp::ShiftRight, kPrecOther};
    case TokenKind::Hash: return OperatorInfo{BinaryOp::Hash, kPrecOther};
    case TokenKind::Arrow: return OperatorInfo{BinaryOp::Arrow, kPrecOther};
    case TokenKind::LongArrow: return OperatorInfo{BinaryOp::LongArrow, kPrecOther};
    case TokenKind::HashArrow: return OperatorInfo{BinaryOp::HashArrow, kPrecOther};
    case TokenKind::HashLongArrow: return OperatorInfo{BinaryOp::HashLongArrow, kPrecOther};
    case TokenKind::AtArrow: return OperatorInfo{BinaryOp::AtArrow, kPrecOther};
    case TokenKind::ArrowAt: return OperatorInfo{BinaryOp::ArrowAt, kPrecOther};
    case TokenKind::DoubleAmp: return OperatorInfo{BinaryOp::Overlap, kPrecOther};
    case TokenKind::Tilde: return OperatorInfo{BinaryOp::Match, kPrecOther};
    case TokenKind::TildeStar: return OperatorInfo{BinaryOp::MatchInsensitive, kPrecOther};
    case TokenKind::BangTilde: return OperatorInfo{BinaryOp::NotMatch, kPrecOther};
    case TokenKind::BangTildeStar: return OperatorInfo{BinaryOp::NotMatchInsensitive, kPrecOther};
    case TokenKind::Question: return OperatorInfo{BinaryOp::Question, kPrecOther};
    case TokenKind::Operator: return OperatorInfo{BinaryOp::Custom, kPrecOther};
    case TokenKind::At: return OperatorInfo{BinaryOp::Custom, kPrecOther};  // a @ b (PostGIS)
    case TokenKind::Assign: return OperatorInfo{BinaryOp::Assign, kPrecAssign};  // @v := expr
    default: return std::nullopt;
  }
}

// The words that start a pattern match. infix_precedence takes them alone or after NOT, and
// parse_like turns each into its LikeKind.
bool is_like_word(Keyword keyword) {
  return keyword == Keyword::Like || keyword == Keyword::Ilike || keyword == Keyword::Similar ||
         keyword == Keyword::Rlike || keyword == Keyword::Regexp || keyword == Keyword::Glob;
}

// DIV, MOD, XOR, OVERLAPS and OPERATOR(...) are not keywords; their precedence, or 0.
int word_operator_precedence(const Token& token, const Token& next) {
  // Only unquoted words that are not keywords are looked up here, and only by their text.
  if (token.keyword != Keyword::None) return 0;
  // The length picks the spellings to compare. DIV, MOD, XOR and MATCH count as operators only
  // when an operand follows them, so in x mod FROM t the word is not an operator. OVERLAPS has no
  // such check, and OPERATOR needs a '('.
  switch (token.text.size()) {
    case 3:
      if (spells(token, "DIV") || spells(token, "MOD")) return starts_operand(next) ? kPrecMultiply : 0;
      if (spells(token, "XOR")) return starts_operand(next) ? kPrecXor : 0;
      return 0;
    case 5:
      return spells(token, "MATCH") && starts_operand(next) ? kPrecLike : 0;
    case 8:
      if (spells(token, "OVERLAPS")) return kPrecCompare;
      if (spells(token, "OPERATOR")) return next.kind == TokenKind::LParen ? kPrecOther : 0;
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// Nest counts this frame as one level. parse_prefix reads the leftmost operand, then continue_expr
// takes every operator that binds tighter than min_precedence.
const Expr* Parser::parse_expr(int min_precedence) {
  Nest nest(*this);
  const Expr* left = parse_prefix();
  if (failed_) return nullptr;
  return continue_expr(left, min_precedence, frame_height());
}

// The loop of a frame whose leftmost operand is already parsed.
const Expr* Parser::continue_expr(const Expr* left, int min_precedence, int height) {
  // An operator rated equal to min_precedence also ends the loop, which makes operators
  // left-associative. In a - b - c, the first '-' parses its right side at kPrecAdd. That call
  // sees the second '-' at the same power and returns b, so this loop then builds (a - b) - c.
  for (;;) {
    int precedence = infix_precedence();
    if (precedence <= min_precedence) return left;
    // The levels that the operator and its right operand used are measured and charged to this
    // frame. extend is used along a chain of binary nodes and grow otherwise. A false result from
    // either returns nullptr.
    int saved = begin_measure();
    const Expr* combined = parse_infix(left, precedence);
    int below = end_measure(saved);
    if (failed_) return nullptr;
    // Along a chain (a AND b AND c) the tree does not get deeper for the renderer and the
    // walker, which loop down the left operands of binary operators.
    bool chained = combined->kind == ExprKind::Binary && left->kind == ExprKind::Binary;
    if (chained ? !extend(height, below) : !grow(height, below)) return nullptr;
    left = combined;
  }
}

int Parser::infix_precedence() const {
  const Token& token = peek();
  if (token.kind == TokenKind::Word) {
    // A quoted word such as "AND" is a name, so it ends the expression.
    if (token.quote != QuoteStyle::None) return kPrecLowest;
    switch (token.keyword) {
      case Keyword::Or: return kPrecOr;
      case Keyword::And: return kPrecAnd;
      case Keyword::Is: case Keyword::Isnull: case Keyword::Notnull: return kPrecIs;
      case Keyword::In: case Keyword::Between: return kPrecLike;
      // NOT counts only before IN, BETWEEN or a like word. parse_infix then reads it as the
      // negation flag, and any other NOT ends the expression.
      case Keyword::Not: {
        const Token& next = peek(1);
        bool follows = next.kind == TokenKind::Word && next.quote == QuoteStyle::None &&
                       (next.keyword == Keyword::In || next.keyword == Keyword::Between ||
                        is_like_word(next.keyword));
        return follows ? kPrecLike : kPrecLowest;
      }
      case Keyword::Collate: return kPrecCollate;
      // AT counts only in AT TIME ZONE, and parse_infix skips those three tokens without checking
      // them again.
      case Keyword::At: return at(Keyword::Time, 1) && at(Keyword::Zone, 2) ? kPrecAtTimeZone : kPrecLowest;
      case Keyword::Global:
        // GLOBAL IN and GLOBAL NOT IN share IN's power. parse_infix accepts GLOBAL, then NOT, in
        // that order.
        return at(Keyword::In, 1) || (at(Keyword::Not, 1) && at(Keyword::In, 2)) ? kPrecLike : kPrecLowest;
      // Words that are not keywords are operators only by their spelling, as
      // word_operator_precedence decides.
      case Keyword::None: return word_operator_precedence(token, peek(1));
      // SUBSTRING(x SIMILAR p ESCAPE e): SIMILAR without TO is no operator.
      case Keyword::Similar: return at(Keyword::To, 1) ? kPrecLike : kPrecLowest;
      // Each remaining keyword is rated kPrecLike if it starts a pattern match, and kPrecLowest
      // otherwise.
      default: return is_like_word(token.keyword) ? kPrecLike : kPrecLowest;
    }
  }
  switch (token.kind) {
    case TokenKind::DoubleColon:
    case TokenKind::LBracket:
      return kPrecPostfix;
    case TokenKind::Dot: {
      // Fields of (expr), a[i] and a:b, tuple elements t.1, (x).*; "1 .x" would render as
      // the number "1." and "x".
      TokenKind before = pos_ > 0 ? tokens_[pos_ - 1].kind : TokenKind::End;
      // A number that follows a dot is itself a tuple element. So in t.1.2 the second dot
      // continues, while in 1 .x the number alone is no base.
      bool element = before == TokenKind::Number && pos_ > 1 && tokens_[pos_ - 2].kind == TokenKind::Dot;
      bool base = before == TokenKind::RParen || before == TokenKind::RBracket || before == TokenKind::Word ||
                  before == TokenKind::Placeholder || before == TokenKind::RBrace || element;
      if (!base) return kPrecLowest;
      if (is_name(peek(1), NameRule::AnyWord)) return kPrecPostfix;
      // Only an all-digit number is an element: t.1 qualifies, but a number token holding other
      // characters does not.
      if (at(TokenKind::Number, 1) && peek(1).text.find_first_not_of("0123456789") == std::string_view::npos) {
        return kPrecPostfix;
      }
      // A .* is taken after a closing bracket, brace or placeholder, or after an element, but
      // never after a plain word.
      return at(TokenKind::Star, 1) && before != TokenKind::Word ? kPrecPostfix : kPrecLowest;
    }
    // parse_ternary and subscripts raise colon_is_separator_ while they parse, so that their own
    // ':' is not read here as key access. Otherwise the colon must be followed by a name, or by a
    // '[' joined to it.
    case TokenKind::Colon:
      // Not after a string: JSON_OBJECT('k': v) pairs a key with a value. raw:['k'] and
      // raw:[0] take a bracketed key.
      return colon_is_separator_ == 0 &&
                     (is_name(peek(1), NameRule::AnyWord) || (at(TokenKind::LBracket, 1) && peek(1).joined)) &&
                     pos_ > 0 && tokens_[pos_ - 1].kind != TokenKind::String
                 ? kPrecPostfix
                 : kPrecLowest;
    case TokenKind::Bang:
      return kPrecPostfix;  // 5! (a prefix ! is read by parse_prefix)
    // A '?' becomes a ternary only if ternary_ahead paired it with a ':'. Otherwise it is the
    // binary operator that binary_operator maps it to.
    case TokenKind::Question:
      return ternary_ahead() ? kPrecTernary : kPrecOther;
    default:
      break;
  }
  // Symbols that have no entry end the expression.
  auto info = binary_operator(token.kind);
  return info ? info->precedence : kPrecLowest;
}

const Expr* Parser::parse_infix(const Expr* left, int precedence) {
  const Token& token = peek();
  // A power that names no operator decides the form on its own: every postfix token goes to
  // parse_postfix, and a paired '?' goes to parse_ternary.
  if (precedence == kPrecPostfix) return parse_postfix(left);
  if (precedence == kPrecTernary) return parse_ternary(left);
  // Only the words that word_operator_precedence rated reach this branch.
  if (token.kind == TokenKind::Word && token.keyword == Keyword::None && token.quote == QuoteStyle::None) {
    // DIV, MOD, XOR, OVERLAPS, MATCH, OPERATOR(schema.op)
    if (spells(token, "MATCH")) {
      // MATCH builds a Like node of kind Match rather than a Binary node.
      auto* like = make_node<Like>(left->position);
      advance();
      like->like = LikeKind::Match;
      like->operand = left;
      like->pattern = parse_expr(kPrecLike);
      return like;
    }
    auto* binary = make_node<Binary>(left->position);
    binary->left = left;
    // The operator's text runs from OPERATOR to its ')', for example OPERATOR(pg_catalog.+). If
    // the end of the text comes before any ')', the parse fails.
    if (spells(token, "OPERATOR")) {
      const Token& first = advance();
      const Token* last = &advance();  // (
      while (!at(TokenKind::RParen) && !at(TokenKind::End)) last = &advance();
      if (!at(TokenKind::RParen)) return fail("')'");
      last = &advance();
      binary->op = BinaryOp::Custom;
      binary->op_text = span_text(first, *last);
    } else {
      // Of the words rated in word_operator_precedence, MATCH and OPERATOR are handled above,
      // which leaves OVERLAPS as the last choice here.
      binary->op = spells(token, "DIV")   ? BinaryOp::Div
                   : spells(token, "MOD") ? BinaryOp::Mod
                   : spells(token, "XOR") ? BinaryOp::Xor
                                          : BinaryOp::Overlaps;
      advance();
    }
    // The right operand parses at this operator's own power, so an equal operator after it stays
    // in the outer loop.
    binary->right = parse_expr(precedence);
    return binary;
  }
  if (token.kind == TokenKind::Word) {
    switch (token.keyword) {
      // Parsing the right side at the operator's own power makes a AND b AND c nest as ((a AND b)
      // AND c). That is the left chain continue_expr charges with extend.
      case Keyword::Or:
      case Keyword::And: {
        advance();
        auto* binary = make_node<Binary>(left->position);
        binary->op = token.keyword == Keyword::Or ? BinaryOp::Or : BinaryOp::And;
        binary->left = left;
        binary->right = parse_expr(precedence);
        return binary;
      }
      case Keyword::Is: case Keyword::Isnull: case Keyword::Notnull:
        return parse_is(left);
      case Keyword::Collate: {
        advance();
        auto* collate = make_node<Collate>(left->position);
        collate->expr = left;
        if (at(TokenKind::String) && peek().string_kind == StringKind::Single) {
          // COLLATE 'utf8_bin': one part, single-quoted
          const Token& name = advance();
          auto* part = arena_.make<Ident>(Ident{token_body(name), QuoteStyle::Single, name.position});
          collate->collation = ObjectName{std::span<const Ident>(part, 1)};
        } else {
          collate->collation = parse_object_name(NameRule::AnyWord);
        }
        return collate;
      }
      case Keyword::At: {
        advance();
        advance();
        advance();
        auto* at_zone = make_node<AtTimeZone>(left->position);
        at_zone->expr = left;
        at_zone->zone = parse_expr(kPrecAtTimeZone);
        return at_zone;
      }
      default:
        break;
    }
    // By this point the token is IN, BETWEEN or a like word, and any GLOBAL or NOT before it is
    // consumed in that order.
    bool global = accept(Keyword::Global);
    bool negated = accept(Keyword::Not);
    if (at(Keyword::In)) {
      const Expr* in = parse_in(left, negated);
      // parse_in returns a const node, so the flag is set through const_cast. An InUnnest result
      // gets no GLOBAL flag.
      if (global && in) {
        if (auto* list = const_cast<InList*>(as<InList>(in))) list->global = true;
        if (auto* subquery = const_cast<InSubquery*>(as<InSubquery>(in))) subquery->global = true;
      }
      return in;
    }
    if (accept(Keyword::Between)) {
      auto* between = make_node<Between>(left->position);
      between->operand = left;
      between->negated = negated;
      // When neither SYMMETRIC nor ASYMMETRIC is given, the node keeps its default kind.
      if (accept_word("SYMMETRIC")) {
        between->between = BetweenKind::Symmetric;
      } else if (accept_word("ASYMMETRIC")) {
        between->between = BetweenKind::Asymmetric;
      }
      // Both bounds parse at kPrecLike, so the AND between them ends low instead of joining it,
      // and expect(And) then finds it.
      between->low = parse_expr(kPrecLike);
      if (!expect(Keyword::And)) return nullptr;
      between->high = parse_expr(kPrecLike);
      return between;
    }
    return parse_like(left, negated);
  }
  // info is set here, because infix_precedence rated this symbol only through binary_operator.
  auto info = binary_operator(token.kind);
  advance();
  auto* binary = make_node<Binary>(left->position);
  binary->op = info->op;
  // Custom keeps the token's own text, from an Operator token or '@'.
  if (info->op == BinaryOp::Custom) binary->op_text = token.text;
  // A comparison written in two tokens: > =, < =, < >.
  if (token.kind == TokenKind::Gt && at(TokenKind::Eq)) {
    // "> =" folds into GtEq: the '=' is consumed, and the operator stays a comparison.
    advance();
    binary->op = BinaryOp::GtEq;
  } else if (token.kind == TokenKind::Lt && (at(TokenKind::Eq) || at(TokenKind::Gt))) {
    // After '<', the second token decides: an '=' gives LtEq and a '>' gives NotEq.
    binary->op = advance().kind == TokenKind::Eq ? BinaryOp::LtEq : BinaryOp::NotEq;
  }
  binary->left = left;
  // A comparison followed by ANY, ALL or SOME and a '(' takes a quantified right side, as in x =
  // ANY (SELECT ...).
  if (precedence == kPrecCompare && (at(Keyword::Any) || at(Keyword::All) || at(Keyword::Some)) &&
      at(TokenKind::LParen, 1)) {
    binary->right = parse_quantified();
  } else {
    binary->right = parse_expr(precedence);
  }
  return binary;
}

const Expr* Parser::parse_is(const Expr* left) {
  auto* is = make_node<Is>(left->position);
  is->operand = left;
  // ISNULL and NOTNULL are single tokens and take no words after them.
  if (accept(Keyword::Isnull)) return is;
  if (accept(Keyword::Notnull)) {
    is->negated = true;
    return is;
  }
  advance();  // IS
  is->negated = accept(Keyword::Not);
  // NFC, NFD, NFKC and NFKD lead to the normal form test only when NORMALIZED follows. Otherwise
  // they fall through to the checks below and fail.
  if (at_word("JSON") || at_word("NORMALIZED") ||
      ((at_word("NFC") || at_word("NFD") || at_word("NFKC") || at_word("NFKD")) && at_word("NORMALIZED", 1))) {
    return parse_is_form(*is);
  }
  if (accept(Keyword::Null)) {
    is->test = IsTest::Null;
  } else if (accept(Keyword::True)) {
    is->test = IsTest::True;
  } else if (accept(Keyword::False)) {
    is->test = IsTest::False;
  } else if (accept(Keyword::Unknown)) {
    is->test = IsTest::Unknown;
  } else if (at(Keyword::Distinct) && at(Keyword::From, 1)) {
    // This skips DISTINCT and FROM. The right operand then parses at kPrecIs.
    advance();
    advance();
    is->test = IsTest::DistinctFrom;
    is->right = parse_expr(kPrecIs);
  } else {
    return fail("NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM");
  }
  return is;
}

// IS [NOT] JSON [VALUE | OBJECT | ARRAY | SCALAR] [WITH | WITHOUT UNIQUE [KEYS]], and
// IS [NOT] [NFC | NFD | NFKC | NFKD] NORMALIZED
const Expr* Parser::parse_is_form(Is& is) {
  // Called only at JSON, at NORMALIZED, or at a normal form word followed by NORMALIZED.
  if (accept_word("JSON")) {
    is.test = IsTest::Json;
    size_t first = pos_;
    // ARRAY is matched both as a word and as a keyword, since it may be read as either.
    if (at_word("VALUE") || at_word("OBJECT") || at_word("ARRAY") || at(Keyword::Array) || at_word("SCALAR")) advance();
    if ((at(Keyword::With) || at(Keyword::Without)) && at_word("UNIQUE", 1)) {
      advance();
      advance();
      accept_word("KEYS");
    }
    // form keeps the uppercased words after JSON, for example OBJECT WITH UNIQUE KEYS. It stays
    // unset when none follow.
    if (pos_ > first) is.form = upper_words(first, pos_);
    return &is;
  }
  is.test = IsTest::Normalized;
  // A normal form word before NORMALIZED becomes the one-word form.
  if (!at_word("NORMALIZED")) {
    is.form = upper_words(pos_, pos_ + 1);
    advance();
  }
  advance();  // NORMALIZED
  return &is;
}

// c ? a : b, when a ':' at the same depth pairs with this '?' before the expression
// ends (a ',', ';', a closing bracket or a clause word); otherwise ? is an operator
// (a ? 'key'). One pass over the tokens pairs them all, as brackets pair.
bool Parser::ternary_ahead() const {
  // Runs once per token list and caches one flag per token index in ternary_. A '?' is marked when
  // a later ':' at the same bracket depth pairs with it before a comma, semicolon, closer or
  // clause word clears it. In a ? b ? c : d : e, the first ':' pairs with the inner '?' and the
  // second with the outer.
  if (ternary_.empty()) {
    ternary_.assign(tokens_.size(), false);
    // A stack of unpaired '?' indexes for each bracket depth. The outermost stack is never popped.
    std::vector<std::vector<size_t>> open(1);  // per bracket depth: the unpaired '?'
    for (size_t i = 0; i < tokens_.size(); ++i) {
      const Token& token = tokens_[i];
      switch (token.kind) {
        case TokenKind::Question: open.back().push_back(i); break;
        case TokenKind::Colon:
          // A ':' with no open '?' at its depth is left alone, as in a key or slice colon.
          if (!open.back().empty()) {
            ternary_[open.back().back()] = true;
            open.back().pop_back();
          }
          break;
        case TokenKind::LParen: case TokenKind::LBracket: case TokenKind::LBrace: open.emplace_back(); break;
        case TokenKind::RParen: case TokenKind::RBracket: case TokenKind::RBrace:
          // A closer with no opener at the outer depth clears that depth instead of popping, so
          // open.back() stays valid.
          if (open.size() > 1) {
            open.pop_back();
          } else {
            open.back().clear();
          }
          break;
        // A comma or semicolon ends any '?' still waiting at this depth.
        case TokenKind::Comma: case TokenKind::Semicolon: open.back().clear(); break;
        case TokenKind::Word:
          if (token.quote == QuoteStyle::None && reserved_as_alias(token.keyword) && !continues_ternary(token.keyword)) {
            open.back().clear();
          }
          break;
        default: break;
      }
    }
  }
  // This is read only when pos_ is at a '?', as called from infix_precedence.
  return ternary_[pos_];
}

// c ? a : b reads as CASE WHEN c THEN a ELSE b END.
const Expr* Parser::parse_ternary(const Expr* condition) {
  // The result is a Case node with one WHEN and an ELSE, whose position is the condition's.
  advance();  // ?
  auto* node = make_node<Case>(condition->position);
  auto* when = arena_.make<WhenClause>();
  when->condition = condition;
  // The raised count makes infix_precedence refuse ':' as key access, so that in a ? b : c the
  // middle branch stops at the pairing colon.
  ++colon_is_separator_;
  when->result = parse_expr();
  --colon_is_separator_;
  if (failed_ || !expect(TokenKind::Colon, "':'")) return nullptr;
  // Parsing the ELSE just below kPrecTernary lets a further paired '?' join it. So a ? b : c ? d :
  // e nests to the right, as a ? b : (c ? d : e).
  node->otherwise = parse_expr(kPrecTernary - 1);
  if (failed_) return nullptr;
  NodeList<WhenClause> whens(*this);
  whens.push(when);
  node->whens = whens.finish();
  return node;
}

// After IN, the next token picks the form: a '[' list, UNNEST(...), a bare operand, a subquery in
// parentheses, or a list in parentheses.
const Expr* Parser::parse_in(const Expr* left, bool negated) {
  advance();  // IN
  if (at(TokenKind::LBracket)) {
    // x IN [1, 2]: the same list
    auto* in = make_node<InList>(left->position);
    in->operand = left;
    in->negated = negated;
    advance();
    // Empty brackets leave items empty.
    if (!at(TokenKind::RBracket)) in->items = parse_expr_list();
    if (!expect(TokenKind::RBracket, "']'")) return nullptr;
    return in;
  }
  if (at(Keyword::Unnest) && at(TokenKind::LParen, 1)) {
    auto* in = make_node<InUnnest>(left->position);
    in->operand = left;
    in->negated = negated;
    advance();
    advance();
    in->array = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return in;
  }
  if (!at(TokenKind::LParen)) {
    // x IN y, x IN 'text', x IN tuple(1, 2), x IN MAP {...}: one operand for the set.
    auto* in = make_node<InList>(left->position);
    in->operand = left;
    in->negated = negated;
    // bare marks a set written without brackets. It holds exactly one item, parsed at kPrecLike.
    in->bare = true;
    NodeList<Expr> items(*this);
    const Expr* set = parse_expr(kPrecLike);
    if (!set) return nullptr;
    items.push(set);
    in->items = items.finish();
    return in;
  }
  advance();  // (
  // After '(', query_ahead decides between a subquery and a list. Empty parentheses give a list
  // with no items.
  if (query_ahead()) {
    auto* in = make_node<InSubquery>(left->position);
    in->operand = left;
    in->negated = negated;
    in->subquery = parse_query();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return in;
  }
  auto* in = make_node<InList>(left->position);
  in->operand = left;
  in->negated = negated;
  if (!at(TokenKind::RParen)) in->items = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return in;
}

const Expr* Parser::parse_like(const Expr* left, bool negated) {
  auto* like = make_node<Like>(left->position);
  like->operand = left;
  like->negated = negated;
  switch (peek().keyword) {
    case Keyword::Like: like->like = LikeKind::Like; break;
    case Keyword::Ilike: like->like = LikeKind::ILike; break;
    case Keyword::Rlike: like->like = LikeKind::RLike; break;
    case Keyword::Regexp: like->like = LikeKind::Regexp; break;
    case Keyword::Glob: like->like = LikeKind::Glob; break;
    // For SIMILAR, the switch consumes SIMILAR itself, and the advance below then takes TO.
    case Keyword::Similar:
      like->like = LikeKind::SimilarTo;
      advance();
      if (!at(Keyword::To)) return fail("TO");
      break;
    default:
      return fail("IN, BETWEEN, LIKE, ILIKE, SIMILAR TO, RLIKE, REGEXP or GLOB");
  }
  // This consumes the single pattern keyword, or TO after SIMILAR.
  advance();
  // The pattern may be quantified, as in x LIKE ANY ('a%', 'b%').
  if ((at(Keyword::Any) || at(Keyword::All) || at(Keyword::Some)) && at(TokenKind::LParen, 1)) {
    like->pattern = parse_quantified();
  } else {
    like->pattern = parse_expr(kPrecLike);
  }
  if (accept(Keyword::Escape)) like->escape = parse_expr(kPrecLike);
  return like;
}

// ANY (...), ALL (...), SOME (...) on the right of a comparison or LIKE.
const Expr* Parser::parse_quantified() {
  Nest nest(*this);
  auto* quantified = make_node<Quantified>(peek().position);
  // The caller has checked for ANY, ALL or SOME followed by '(', and ANY is the default case.
  switch (advance().keyword) {
    case Keyword::All: quantified->quantifier = Quantifier::All; break;
    case Keyword::Some: quantified->quantifier = Quantifier::Some; break;
    default: quantified->quantifier = Quantifier::Any; break;
  }
  advance();  // (
  if (query_ahead()) {
    quantified->subquery = parse_query();
  } else {
    quantified->items = parse_expr_list();
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return quantified;
}

// x::type, x[i], x[i:j], x.field, x.1, (x).*, (x).f(), x:key, x!
const Expr* Parser::parse_postfix(const Expr* left) {
  // The token consumed is one that infix_precedence rated kPrecPostfix: '!', '::', '[', '.', or
  // ':' in the default case.
  const Token& token = advance();
  switch (token.kind) {
    case TokenKind::Bang: {
      auto* factorial = make_node<Unary>(left->position);
      factorial->op = UnaryOp::Factorial;
      factorial->operand = left;
      return factorial;
    }
    case TokenKind::DoubleColon: {
      auto* cast = make_node<Cast>(left->position);
      cast->cast = CastKind::DoubleColon;
      cast->expr = left;
      cast->type = parse_data_type();
      return cast;
    }
    case TokenKind::LBracket: {
      auto* subscript = make_node<Subscript>(left->position);
      subscript->base = left;
      // The raised count keeps ':' as the slice separator inside the brackets, which allows
      // a[1:2], a[:2], a[1:] and a[:].
      ++colon_is_separator_;
      if (!at(TokenKind::Colon)) subscript->index = parse_expr();
      if (accept(TokenKind::Colon)) {
        subscript->slice = true;
        if (!at(TokenKind::RBracket)) subscript->end = parse_expr();
      }
      --colon_is_separator_;
      if (!expect(TokenKind::RBracket, "']'")) return nullptr;
      return subscript;
    }
    case TokenKind::Dot: {
      // The token two back is the last token of the base. A call after a dot becomes a method call
      // only when the base does not end in a word, as in (x).f() or a[i].f().
      if (at(TokenKind::Word) && at(TokenKind::LParen, 1) && tokens_[pos_ - 2].kind != TokenKind::Word) {
        auto* method = make_node<MethodCall>(left->position);
        method->base = left;
        Collector<Ident> name(idents_, arena_);
        name.push(ident_of(advance()));
        const Expr* call = parse_function(ObjectName{name.finish()});
        // If parse_function gives no Function, the whole postfix returns nullptr.
        method->call = as<Function>(call);
        return method->call ? method : nullptr;
      }
      auto* access = make_node<FieldAccess>(left->position);
      access->base = left;
      if (at(TokenKind::Star)) {
        access->star = true;
        access->field.position = advance().position;
        return access;
      }
      // ident_of takes the field name or a tuple index such as the 1 in t.1.
      access->field = ident_of(advance());
      return access;
    }
    default: {
      // The only token left here is a ':'. A bracketed key such as raw:['k'] or raw:[0] parses as
      // an expression, and anything else as a single name.
      auto* access = make_node<JsonAccess>(left->position);
      access->base = left;
      if (accept(TokenKind::LBracket)) {
        access->index = parse_expr();
        if (!expect(TokenKind::RBracket, "']'")) return nullptr;
        return access;
      }
      access->key = ident_of(advance());
      return access;
    }
  }
}

// Items are separated by commas. On failure it returns an empty list, so callers check failed_.
List<Expr> Parser::parse_expr_list() {
  NodeList<Expr> items(*this);
  do {
    // (1, 2,), PARTITION BY a, b, ORDER BY c
    if (items.size() > 0 && (at(TokenKind::RBracket) || at(TokenKind::RBrace) || list_ends_here())) break;
    const Expr* item = parse_expr();
    // A failed item gives up the items collected so far.
    if (!item) return {};
    items.push(item);
  } while (accept(TokenKind::Comma));
  return items.finish();
}

}  // namespace sql::detail
