// INSERT, UPDATE and DELETE where a query may stand: inside a CTE or a derived table,
// read through RETURNING or OUTPUT. At the top of a text they are other statements.
#include "sql/parser/parser.h"

namespace sql::detail {

bool Parser::dml_ahead(size_t ahead) const {
  return at(Keyword::Insert, ahead) || at(Keyword::Update, ahead) || at(Keyword::Delete, ahead);
}

// A query whose body is the statement; its levels are those of a query and its body.
const Query* Parser::parse_dml_query() {
  Nest query_level(*this);
  auto* query = arena_.make<Query>();
  query->position = peek().position;
  query->body = parse_dml();
  return failed_ ? nullptr : query;
}

const SetExpr* Parser::parse_dml() {
  Nest body_level(*this);
  auto* dml = make_node<Dml>(peek().position);
  const size_t first = pos_;
  // The statement's word, then the words before its table: INSERT [OR REPLACE] INTO,
  // INSERT OVERWRITE TABLE, INSERT IGNORE, UPDATE ONLY, DELETE FROM.
  static constexpr std::string_view kLeadWords[] = {"INTO", "OVERWRITE", "TABLE", "IGNORE", "OR", "REPLACE",
                                                    "ROLLBACK", "ABORT", "FAIL", "LOW_PRIORITY", "DELAYED",
                                                    "HIGH_PRIORITY", "QUICK", "FROM", "ONLY"};
  switch (advance().keyword) {
    case Keyword::Update: dml->dml = DmlKind::Update; break;
    case Keyword::Delete: dml->dml = DmlKind::Delete; break;
    default: dml->dml = DmlKind::Insert; break;
  }
  // A table may be named like these words: one only leads when a name follows it.
  auto leads = [&] {
    for (std::string_view word : kLeadWords) {
      if (at_word(word)) return is_name(peek(1), NameRule::Column) || at(TokenKind::Dot, 1);
    }
    return false;
  };
  while (leads()) advance();
  dml->words = upper_words(first, pos_);
  dml->target = parse_dml_target(dml->dml);
  if (failed_) return nullptr;
  if (dml->dml == DmlKind::Insert && at(TokenKind::LParen) && !query_ahead()) dml->columns = parse_ident_list();
  if (dml->dml == DmlKind::Update) {
    if (!expect(Keyword::Set)) return nullptr;
    dml->assignments = parse_expr_list();
  }
  if (!failed_ && at_word("OUTPUT")) parse_output(*dml);
  if (failed_) return nullptr;
  if (dml->dml == DmlKind::Insert) {
    if (at(Keyword::Default) && at(Keyword::Values, 1)) {
      advance();
      advance();
      dml->default_values = true;
    } else {
      dml->source = parse_query();
    }
    if (!failed_ && at(Keyword::On) && (at_word("CONFLICT", 1) || at_word("DUPLICATE", 1))) {
      dml->conflict = parse_on_conflict();
    }
  } else if (at(Keyword::From) || at(Keyword::Using)) {
    dml->from_using = advance().keyword == Keyword::Using;
    List<LateralView> views;
    if (!parse_from_items(dml->from, views)) return nullptr;
  }
  if (!failed_ && accept(Keyword::Where)) dml->where = parse_expr();
  if (!failed_ && accept(Keyword::Returning)) dml->returning = parse_item_list();
  return failed_ ? nullptr : dml;
}

// The table a statement changes, with its alias: AS x always, a bare name where it
// cannot be the next word (UPDATE t x SET, DELETE FROM t x WHERE).
const Table* Parser::parse_dml_target(DmlKind kind) {
  auto* table = make_node<Table>(peek().position);
  table->name = parse_table_name();
  if (failed_) return nullptr;
  const bool bare = kind != DmlKind::Insert && is_name(peek(), NameRule::Alias) && !at(Keyword::Set) &&
                    !at_word("OUTPUT") && !clause_ahead();
  if (at(Keyword::As) || bare) table->alias = parse_optional_table_alias();
  return failed_ ? nullptr : table;
}

// OUTPUT inserted.*, deleted.a [INTO @t]
void Parser::parse_output(Dml& dml) {
  advance();  // OUTPUT
  dml.output = parse_item_list();
  if (!failed_ && at(Keyword::Into)) dml.output_into = parse_select_into();
}

// Items of a select list: those of RETURNING and OUTPUT.
List<SelectItem> Parser::parse_item_list() {
  return comma_list<SelectItem>([&] { return parse_select_item(); }, [] { return false; });
}

// ON CONFLICT [(a, b) | ON CONSTRAINT c] DO NOTHING | DO UPDATE SET ... [WHERE ...], or
// MySQL's ON DUPLICATE KEY UPDATE ...
const OnConflict* Parser::parse_on_conflict() {
  auto* conflict = arena_.make<OnConflict>();
  conflict->position = peek().position;
  const size_t first = pos_;
  advance();  // ON
  if (accept_word("DUPLICATE")) {
    if (!accept_word("KEY") || !accept(Keyword::Update)) return fail("KEY UPDATE");
    conflict->words = upper_words(first, pos_);
    conflict->assignments = parse_expr_list();
    return failed_ ? nullptr : conflict;
  }
  advance();  // CONFLICT
  if (at(Keyword::On) && at_word("CONSTRAINT", 1)) {
    advance();
    advance();
    if (!parse_ident(NameRule::AnyWord)) return nullptr;
  }
  conflict->words = upper_words(first, pos_);
  if (at(TokenKind::LParen)) conflict->columns = parse_ident_list();
  if (failed_) return nullptr;
  const size_t action = pos_;
  if (!accept_word("DO")) return fail("DO");
  if (!accept_word("NOTHING")) {
    if (!accept(Keyword::Update) || !accept(Keyword::Set)) return fail("NOTHING or UPDATE SET");
    conflict->assignments = parse_expr_list();
    if (!failed_ && accept(Keyword::Where)) conflict->where = parse_expr();
  }
  conflict->action = upper_words(action, action + (conflict->assignments.empty() ? 2 : 3));
  return failed_ ? nullptr : conflict;
}

}  // namespace sql::detail
