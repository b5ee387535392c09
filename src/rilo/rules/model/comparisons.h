// What the comparisons of one SELECT hold: their literals, the identifiers and columns
// they name, and whether a literal is wrapped in an expression. The enum and numeric
// comparison checks judge these facts against the model's authored SQL.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rilo/rules/model/classification.h"
#include "sql/ast.h"
#include "sql/position.h"

namespace rilo {

// A column reference: `status` (no qualifier) or `o.status` (qualifier "o").
struct ColumnFact {
  std::string_view name;  // as written
  std::optional<std::string> qualifier;  // the part before the name, ASCII-lower-cased

  friend bool operator==(const ColumnFact&, const ColumnFact&) = default;
};

// Where a comparison's terms lie in the shared lists of its SELECT (ComparisonTerms).
struct TermRange {
  size_t begin = 0;
  size_t end = 0;

  friend bool operator==(const TermRange&, const TermRange&) = default;
};

// One `=`, `<>`, `!=`, `<`, `>`, `<=` or `>=` (not `<=>`, LIKE, IN, BETWEEN or IS).
struct ComparisonFact {
  sql::Position position;  // start of the whole comparison
  // Every string literal inside, both sides and their subqueries, rendered with quotes.
  TermRange string_values;
  // Every number literal as written; `-5` adds "-5" and then "5".
  TermRange numeric_values;
  // Identifiers, and the last part of dotted identifiers, as written.
  TermRange identifiers;
  // The column references inside each side that is not itself a column reference.
  TermRange columns;
  // A side is not itself a string literal but contains one.
  bool wrapped_literal = false;
};

// The terms of the comparisons of one SELECT, in the order a walk meets them. A
// comparison nested in another (through a subquery, say) is part of the outer one, and
// so are its terms: each fact holds ranges of these lists rather than copies, so the
// facts of a model take memory in proportion to its size, however deep its comparisons
// nest. A term inside several comparisons is listed once; a term repeated in the SQL is
// listed each time, which is all the checks need (whether any term of a range qualifies).
struct ComparisonTerms {
  std::vector<std::string> string_values;
  std::vector<std::string> numeric_values;
  std::vector<std::string_view> identifiers;
  std::vector<ColumnFact> columns;

  std::span<const std::string> string_values_of(const ComparisonFact& fact) const {
    return slice(string_values, fact.string_values);
  }
  std::span<const std::string> numeric_values_of(const ComparisonFact& fact) const {
    return slice(numeric_values, fact.numeric_values);
  }
  std::span<const std::string_view> identifiers_of(const ComparisonFact& fact) const {
    return slice(identifiers, fact.identifiers);
  }
  std::span<const ColumnFact> columns_of(const ComparisonFact& fact) const {
    return slice(columns, fact.columns);
  }

 private:
  template <class T>
  static std::span<const T> slice(const std::vector<T>& list, TermRange range) {
    return std::span<const T>(list).subspan(range.begin, range.end - range.begin);
  }
};

// The relations of a SELECT that read a source: `__source(...)` calls and names of the
// root query's import CTEs of a source.
struct SourceContext {
  std::vector<std::string> aliases;  // ASCII-lower-cased, no repeats
  bool single_source = false;        // exactly one relation is read, and it is a source
};

// The ASCII-lower-cased names of the root query's import-shaped CTEs that read one
// `__source(...)` call.
std::vector<std::string> source_import_names(std::span<const CteClassification> ctes);

// A FROM or JOIN relation reads a source when it is a `__source(...)` call or names one
// of `source_imports` (by its last name part); its alias, or else that name, counts.
SourceContext select_source_context(const sql::Select& select,
                                    std::span<const std::string> source_imports);

// `Comparisons`: appends a fact for every comparison inside the expression, at any
// depth and subqueries included, outer comparisons before inner ones, and their terms.
void collect_comparisons(const sql::Expr& expr, std::vector<ComparisonFact>& out,
                         ComparisonTerms& terms);

// `CaseComparisons`: for every CASE inside a SELECT-list item, the comparisons of its
// operand and WHEN conditions; THEN and ELSE results count only for the CASEs they hold.
void collect_case_comparisons(const sql::Expr& item, std::vector<ComparisonFact>& out,
                              ComparisonTerms& terms);

// After removing parentheses: an identifier, or the last part of a dotted identifier
// qualified by the part before it.
std::optional<ColumnFact> direct_column(const sql::Expr& expr);

// A number literal's text, or `-` and the numeric value of the operand of a `-`.
std::optional<std::string> numeric_value(const sql::Expr& expr);

// The rendered text of an expression that is, after removing parentheses, a string
// literal (single-quoted and its triple, E'', U&'', N'' forms, or triple-double-quoted).
std::optional<std::string> direct_string_literal(const sql::Expr& expr);

}  // namespace rilo
