// Statements: queries are parsed, other statements are recognised and skipped.
#include "sql/parser/parser.h"

namespace sql::detail {

// Statements are separated by semicolons, and runs of ';' are skipped as empty statements. The
// first failure stops the loop and returns the stored error in place of any statements.
std::expected<std::vector<Statement>, ParseError> Parser::parse_statements() {
  std::vector<Statement> statements;
  for (;;) {
    while (accept(TokenKind::Semicolon)) {
    }
    if (at(TokenKind::End) || failed_) break;
    if (!parse_statement(statements)) break;
    // Only ';' or the end of input may follow a statement, so "SELECT 1 SELECT 2" fails here.
    if (!at(TokenKind::End) && !accept(TokenKind::Semicolon)) {
      fail("';' or the end of the input");
      break;
    }
  }
  if (failed_) return std::unexpected(std::move(error_));
  return statements;
}

bool Parser::parse_statement(std::vector<Statement>& out) {
  const Token& start = peek();
  size_t start_index = pos_;
  Statement statement;
  statement.position = start.position;
  bool query = at_query_start() || at(TokenKind::LParen);
  if (query) {
    statement.query = parse_query();
    // When a query start turns out to begin another statement, the position rewinds so that
    // statement is skipped from its first token.
    if (other_statement_) {
      other_statement_ = false;
      pos_ = start_index;
      query = false;
    } else if (failed_) {
      return false;
    }
  } else if (start.kind != TokenKind::Word || !starts_other_statement(start.keyword)) {
    fail("a statement");
    return false;
  }
  if (query) {
    statement.kind = StatementKind::Query;
  } else {
    statement.kind = StatementKind::Other;
    statement.query = nullptr;
    skip_other_statement();
  }
  // The text runs from the first token to the last one consumed, or covers just the first token
  // when none was consumed.
  statement.text = span_text(start, tokens_[pos_ > start_index ? pos_ - 1 : start_index]);
  out.push_back(statement);
  return true;
}

// Up to the next ';' outside parentheses, brackets and braces.
void Parser::skip_other_statement() {
  int depth = 0;
  while (!at(TokenKind::End)) {
    TokenKind kind = peek().kind;
    // Because of the `<= 0` test, a ';' after an unmatched closer still ends the statement.
    if (kind == TokenKind::Semicolon && depth <= 0) return;
    if (kind == TokenKind::LParen || kind == TokenKind::LBracket || kind == TokenKind::LBrace) ++depth;
    if (kind == TokenKind::RParen || kind == TokenKind::RBracket || kind == TokenKind::RBrace) --depth;
    advance();
  }
}

}  // namespace sql::detail
