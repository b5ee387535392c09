// Expressions: the Pratt loop over infix and postfix operators.
#include "sql/parser/parser.h"

namespace sql::detail {

namespace {

struct OperatorInfo {
  BinaryOp op;
  int precedence;
};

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
    default: return std::nullopt;
  }
}

bool is_like_word(Keyword keyword) {
  return keyword == Keyword::Like || keyword == Keyword::Ilike || keyword == Keyword::Similar ||
         keyword == Keyword::Rlike || keyword == Keyword::Regexp || keyword == Keyword::Glob;
}

}  // namespace

const Expr* Parser::parse_expr(int min_precedence) {
  Nest nest(*this);
  const Expr* left = parse_prefix();
  if (failed_) return nullptr;
  return continue_expr(left, min_precedence, frame_height());
}

// The loop of a frame whose leftmost operand is already parsed.
const Expr* Parser::continue_expr(const Expr* left, int min_precedence, int height) {
  for (;;) {
    int precedence = infix_precedence();
    if (precedence <= min_precedence) return left;
    int saved = begin_measure();
    const Expr* combined = parse_infix(left, precedence);
    int below = end_measure(saved);
    if (failed_ || !grow(height, below)) return nullptr;
    left = combined;
  }
}

int Parser::infix_precedence() const {
  const Token& token = peek();
  if (token.kind == TokenKind::Word) {
    if (token.quote != QuoteStyle::None) return kPrecLowest;
    switch (token.keyword) {
      case Keyword::Or: return kPrecOr;
      case Keyword::And: return kPrecAnd;
      case Keyword::Is: case Keyword::Isnull: case Keyword::Notnull: return kPrecIs;
      case Keyword::In: case Keyword::Between: return kPrecLike;
      case Keyword::Not: {
        const Token& next = peek(1);
        bool follows = next.kind == TokenKind::Word && next.quote == QuoteStyle::None &&
                       (next.keyword == Keyword::In || next.keyword == Keyword::Between ||
                        is_like_word(next.keyword));
        return follows ? kPrecLike : kPrecLowest;
      }
      case Keyword::Collate: return kPrecCollate;
      case Keyword::At: return at(Keyword::Time, 1) && at(Keyword::Zone, 2) ? kPrecAtTimeZone : kPrecLowest;
      default: return is_like_word(token.keyword) ? kPrecLike : kPrecLowest;
    }
  }
  switch (token.kind) {
    case TokenKind::DoubleColon:
    case TokenKind::LBracket:
      return kPrecPostfix;
    case TokenKind::Dot: {
      // Fields of (expr), a[i] and a:b; "1 .x" would render as the number "1." and "x".
      TokenKind before = pos_ > 0 ? tokens_[pos_ - 1].kind : TokenKind::End;
      bool base = before == TokenKind::RParen || before == TokenKind::RBracket || before == TokenKind::Word;
      return base && is_name(peek(1), NameRule::AnyWord) ? kPrecPostfix : kPrecLowest;
    }
    case TokenKind::Colon:
      return colon_is_separator_ == 0 && is_name(peek(1), NameRule::AnyWord) ? kPrecPostfix : kPrecLowest;
    default:
      break;
  }
  auto info = binary_operator(token.kind);
  return info ? info->precedence : kPrecLowest;
}

const Expr* Parser::parse_infix(const Expr* left, int precedence) {
  const Token& token = peek();
  if (precedence == kPrecPostfix) return parse_postfix(left);
  if (token.kind == TokenKind::Word) {
    switch (token.keyword) {
      case Keyword::Or:
      case Keyword::And: {
        advance();
        auto* binary = expr_node<Binary>(left->position);
        binary->op = token.keyword == Keyword::Or ? BinaryOp::Or : BinaryOp::And;
        binary->left = left;
        binary->right = parse_expr(precedence);
        return binary;
      }
      case Keyword::Is: case Keyword::Isnull: case Keyword::Notnull:
        return parse_is(left);
      case Keyword::Collate: {
        advance();
        auto* collate = expr_node<Collate>(left->position);
        collate->expr = left;
        collate->collation = parse_object_name(NameRule::AnyWord);
        return collate;
      }
      case Keyword::At: {
        advance();
        advance();
        advance();
        auto* at_zone = expr_node<AtTimeZone>(left->position);
        at_zone->expr = left;
        at_zone->zone = parse_expr(kPrecAtTimeZone);
        return at_zone;
      }
      default:
        break;
    }
    bool negated = accept(Keyword::Not);
    if (at(Keyword::In)) return parse_in(left, negated);
    if (accept(Keyword::Between)) {
      auto* between = expr_node<Between>(left->position);
      between->operand = left;
      between->negated = negated;
      between->low = parse_expr(kPrecLike);
      if (!expect(Keyword::And)) return nullptr;
      between->high = parse_expr(kPrecLike);
      return between;
    }
    return parse_like(left, negated);
  }
  auto info = binary_operator(token.kind);
  advance();
  auto* binary = expr_node<Binary>(left->position);
  binary->op = info->op;
  binary->left = left;
  if (precedence == kPrecCompare && (at(Keyword::Any) || at(Keyword::All) || at(Keyword::Some)) &&
      at(TokenKind::LParen, 1)) {
    binary->right = parse_quantified();
  } else {
    binary->right = parse_expr(precedence);
  }
  return binary;
}

const Expr* Parser::parse_is(const Expr* left) {
  auto* is = expr_node<Is>(left->position);
  is->operand = left;
  if (accept(Keyword::Isnull)) return is;
  if (accept(Keyword::Notnull)) {
    is->negated = true;
    return is;
  }
  advance();  // IS
  is->negated = accept(Keyword::Not);
  if (accept(Keyword::Null)) {
    is->test = IsTest::Null;
  } else if (accept(Keyword::True)) {
    is->test = IsTest::True;
  } else if (accept(Keyword::False)) {
    is->test = IsTest::False;
  } else if (accept(Keyword::Unknown)) {
    is->test = IsTest::Unknown;
  } else if (at(Keyword::Distinct) && at(Keyword::From, 1)) {
    advance();
    advance();
    is->test = IsTest::DistinctFrom;
    is->right = parse_expr(kPrecIs);
  } else {
    return fail("NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM");
  }
  return is;
}

const Expr* Parser::parse_in(const Expr* left, bool negated) {
  advance();  // IN
  if (at(Keyword::Unnest) && at(TokenKind::LParen, 1)) {
    auto* in = expr_node<InUnnest>(left->position);
    in->operand = left;
    in->negated = negated;
    advance();
    advance();
    in->array = parse_expr();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return in;
  }
  if (!expect(TokenKind::LParen, "'('")) return nullptr;
  if (at_query_start()) {
    auto* in = expr_node<InSubquery>(left->position);
    in->operand = left;
    in->negated = negated;
    in->subquery = parse_query();
    if (!expect(TokenKind::RParen, "')'")) return nullptr;
    return in;
  }
  auto* in = expr_node<InList>(left->position);
  in->operand = left;
  in->negated = negated;
  if (!at(TokenKind::RParen)) in->items = parse_expr_list();
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return in;
}

const Expr* Parser::parse_like(const Expr* left, bool negated) {
  auto* like = expr_node<Like>(left->position);
  like->operand = left;
  like->negated = negated;
  switch (peek().keyword) {
    case Keyword::Like: like->like = LikeKind::Like; break;
    case Keyword::Ilike: like->like = LikeKind::ILike; break;
    case Keyword::Rlike: like->like = LikeKind::RLike; break;
    case Keyword::Regexp: like->like = LikeKind::Regexp; break;
    case Keyword::Glob: like->like = LikeKind::Glob; break;
    case Keyword::Similar:
      like->like = LikeKind::SimilarTo;
      advance();
      if (!at(Keyword::To)) return fail("TO");
      break;
    default:
      return fail("IN, BETWEEN, LIKE, ILIKE, SIMILAR TO, RLIKE, REGEXP or GLOB");
  }
  advance();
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
  auto* quantified = expr_node<Quantified>(peek().position);
  switch (advance().keyword) {
    case Keyword::All: quantified->quantifier = Quantifier::All; break;
    case Keyword::Some: quantified->quantifier = Quantifier::Some; break;
    default: quantified->quantifier = Quantifier::Any; break;
  }
  advance();  // (
  if (at_query_start()) {
    quantified->subquery = parse_query();
  } else {
    quantified->items = parse_expr_list();
  }
  if (!expect(TokenKind::RParen, "')'")) return nullptr;
  return quantified;
}

// x::type, x[i], x[i:j], x.field, x:key
const Expr* Parser::parse_postfix(const Expr* left) {
  const Token& token = advance();
  switch (token.kind) {
    case TokenKind::DoubleColon: {
      auto* cast = expr_node<Cast>(left->position);
      cast->cast = CastKind::DoubleColon;
      cast->expr = left;
      cast->type = parse_data_type();
      return cast;
    }
    case TokenKind::LBracket: {
      auto* subscript = expr_node<Subscript>(left->position);
      subscript->base = left;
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
      auto* access = expr_node<FieldAccess>(left->position);
      access->base = left;
      access->field = ident_of(advance());
      return access;
    }
    default: {
      auto* access = expr_node<JsonAccess>(left->position);
      access->base = left;
      access->key = ident_of(advance());
      return access;
    }
  }
}

List<Expr> Parser::parse_expr_list() {
  NodeList<Expr> items(*this);
  do {
    const Expr* item = parse_expr();
    if (!item) return {};
    items.push(item);
  } while (accept(TokenKind::Comma));
  return items.finish();
}

}  // namespace sql::detail
