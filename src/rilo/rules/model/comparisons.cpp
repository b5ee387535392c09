#include "rilo/rules/model/comparisons.h"

#include <algorithm>
#include <utility>

#include "rilo/rules/model/query_facts.h"
#include "rilo/rules/model/static_values.h"
#include "sql/ascii_case.h"
#include "sql/render.h"
#include "sql/visit.h"

namespace rilo {
namespace {

using sql::ascii_lower;

template <class T>
void add_once(std::vector<T>& values, T value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) {
    values.push_back(std::move(value));
  }
}

// Byte, raw and dollar-quoted strings and hexadecimal or bit literals hold data, not
// values an author would name.
bool is_string_literal(const sql::Expr& expr) {
  const auto* literal = sql::as<sql::Literal>(&expr);
  if (literal == nullptr || literal->value.kind != sql::LiteralKind::String) return false;
  switch (literal->value.string_kind) {
    case sql::StringKind::Single: case sql::StringKind::Escaped: case sql::StringKind::National:
    case sql::StringKind::Unicode: case sql::StringKind::TripleSingle:
    case sql::StringKind::TripleDouble:
      return true;
    default:
      return false;
  }
}

// How far each list of terms had got at some point of the walk.
struct TermMarks {
  size_t strings = 0;
  size_t numbers = 0;
  size_t identifiers = 0;
  size_t columns = 0;
};

// `Comparisons`, with `Values`, `Columns` and `Strings` folded into one pre-order walk:
// the terms of every node inside an open comparison are listed once, and a comparison's
// terms are the run listed between entering and leaving it, so nested comparisons share
// their terms instead of walking and copying them once per enclosing comparison.
class Comparisons : public sql::ExprVisitor {
 public:
  Comparisons(std::vector<ComparisonFact>& out, ComparisonTerms& terms)
      : out_(out), terms_(terms) {}

  bool enter(const sql::Expr& expr) override {
    const auto* binary = sql::as<sql::Binary>(&expr);
    if (binary != nullptr && sql::is_comparison(binary->op)) {
      if (out_.empty()) reserve_typical();
      const TermMarks now = marks();
      open_.push_back(Open{binary, out_.size(), now, now});
      out_.emplace_back().position = binary->position;
    } else if (!open_.empty()) {
      add_terms(expr);
    }
    return true;
  }

  void leave(const sql::Expr& expr) override {
    if (!open_.empty() && &expr == open_.back().comparison) {
      close(open_.back());
      open_.pop_back();
    }
    if (!open_.empty() && &expr == open_.back().comparison->left) open_.back().middle = marks();
  }

 private:
  // A comparison whose subtree the walk is inside: where its terms begin, and where
  // those of its right side begin once the left side is done.
  struct Open {
    const sql::Binary* comparison;
    size_t fact;
    TermMarks begin;
    TermMarks middle;
  };

  // Room for the terms of a few comparisons at once: growing the lists step by step
  // would cost a SELECT of an ordinary model more allocations than its comparisons.
  void reserve_typical() {
    constexpr size_t kTypicalTerms = 16;
    terms_.string_values.reserve(kTypicalTerms);
    terms_.numeric_values.reserve(kTypicalTerms);
    terms_.identifiers.reserve(kTypicalTerms);
    terms_.columns.reserve(kTypicalTerms);
    out_.reserve(kTypicalTerms);
  }

  TermMarks marks() const {
    return {terms_.string_values.size(), terms_.numeric_values.size(),
            terms_.identifiers.size(), terms_.columns.size()};
  }

  // `Values` and `Columns` of one node.
  void add_terms(const sql::Expr& expr) {
    if (const auto* identifier = sql::as<sql::Identifier>(&expr)) {
      terms_.identifiers.push_back(identifier->ident.value);
      terms_.columns.push_back(ColumnFact{identifier->ident.value, std::nullopt});
    } else if (const auto* compound = sql::as<sql::CompoundIdentifier>(&expr)) {
      if (!compound->parts.empty()) terms_.identifiers.push_back(compound->parts.back().value);
      if (std::optional<ColumnFact> column = direct_column(expr)) {
        terms_.columns.push_back(std::move(*column));
      }
    } else if (const auto* literal = sql::as<sql::Literal>(&expr)) {
      if (literal->value.kind == sql::LiteralKind::Number) {
        terms_.numeric_values.emplace_back(literal->value.text);
      } else if (is_string_literal(expr)) {
        terms_.string_values.push_back(sql::render(expr));
      }
    } else if (const auto* unary = sql::as<sql::Unary>(&expr)) {
      if (unary->op == sql::UnaryOp::Minus) {
        if (std::optional<std::string> value = numeric_value(*unary->operand)) {
          terms_.numeric_values.push_back("-" + *value);
        }
      }
    }
  }

  // A side that is a column reference adds no columns; one that is not a string
  // literal itself but holds one is a wrapped literal (`Strings`).
  void close(const Open& open) {
    const TermMarks end = marks();
    const sql::Binary& comparison = *open.comparison;
    ComparisonFact& fact = out_[open.fact];
    fact.string_values = {open.begin.strings, end.strings};
    fact.numeric_values = {open.begin.numbers, end.numbers};
    fact.identifiers = {open.begin.identifiers, end.identifiers};
    fact.columns = {direct_column(*comparison.left) ? open.middle.columns : open.begin.columns,
                    direct_column(*comparison.right) ? open.middle.columns : end.columns};
    const bool left_wraps = !is_string_literal(without_parentheses(*comparison.left)) &&
                            open.middle.strings > open.begin.strings;
    const bool right_wraps = !is_string_literal(without_parentheses(*comparison.right)) &&
                             end.strings > open.middle.strings;
    fact.wrapped_literal = left_wraps || right_wraps;
  }

  std::vector<ComparisonFact>& out_;
  ComparisonTerms& terms_;
  std::vector<Open> open_;
};

// `CaseComparisons`. The comparisons of an operand or condition are gathered at every
// depth, CASEs nested in it included, so the walk goes on only into the results: each
// comparison is gathered once.
class CaseComparisons : public sql::ExprVisitor {
 public:
  CaseComparisons(std::vector<ComparisonFact>& out, ComparisonTerms& terms)
      : out_(out), terms_(terms) {}

  bool enter(const sql::Expr& expr) override {
    const auto* node = sql::as<sql::Case>(&expr);
    if (node == nullptr) return true;
    if (node->operand != nullptr) collect_comparisons(*node->operand, out_, terms_);
    for (const sql::WhenClause* when : node->whens) {
      if (when->condition != nullptr) collect_comparisons(*when->condition, out_, terms_);
    }
    for (const sql::WhenClause* when : node->whens) {
      if (when->result != nullptr) sql::walk(*when->result, *this);
    }
    if (node->otherwise != nullptr) sql::walk(*node->otherwise, *this);
    return false;
  }

 private:
  std::vector<ComparisonFact>& out_;
  ComparisonTerms& terms_;
};

// Whether a FROM or JOIN relation reads a source, and the alias it is known by.
struct RelationSource {
  bool is_source = false;
  std::string alias;
};

RelationSource relation_source(const sql::TableFactor* relation,
                               std::span<const std::string> source_imports) {
  const auto* table = sql::as<sql::Table>(relation);
  if (table == nullptr) return {};
  std::string name;
  if (table->has_args) {
    if (dependency_name(*table) != "__source") return {};
    name = "__source";
  } else {
    if (table->name.parts.empty()) return {};
    name = ascii_lower(table->name.parts.back().value);
    if (std::find(source_imports.begin(), source_imports.end(), name) == source_imports.end()) {
      return {};
    }
  }
  if (table->alias != nullptr && !table->alias->name.value.empty()) name = ascii_lower(table->alias->name.value);
  return RelationSource{true, std::move(name)};
}

}  // namespace

std::vector<std::string> source_import_names(std::span<const CteClassification> ctes) {
  std::vector<std::string> names;
  for (const CteClassification& cte : ctes) {
    if (!cte.import_shape || cte.cte == nullptr) continue;
    // Import-shaped: one plain SELECT over one dependency relation without joins.
    const sql::Select* select = root_select(*cte.cte->query);
    if (select == nullptr || select->from.size() != 1) continue;
    if (dependency_name(*select->from.front()->relation) == "__source") {
      add_once(names, ascii_lower(cte.name));
    }
  }
  return names;
}

SourceContext select_source_context(const sql::Select& select,
                                    std::span<const std::string> source_imports) {
  SourceContext context;
  auto consider = [&](const sql::TableFactor* relation) {
    RelationSource source = relation_source(relation, source_imports);
    if (source.is_source) add_once(context.aliases, std::move(source.alias));
    return source.is_source;
  };
  bool first_reads_source = false;
  for (const sql::TableWithJoins* item : select.from) {
    const bool reads_source = consider(item->relation);
    if (item == select.from.front()) first_reads_source = reads_source;
    for (const sql::Join* join : item->joins) consider(join->relation);
  }
  context.single_source = select.from.size() == 1 && select.from.front()->joins.empty() &&
                          first_reads_source;
  return context;
}

void collect_comparisons(const sql::Expr& expr, std::vector<ComparisonFact>& out,
                         ComparisonTerms& terms) {
  Comparisons comparisons(out, terms);
  sql::walk(expr, comparisons);
}

void collect_case_comparisons(const sql::Expr& item, std::vector<ComparisonFact>& out,
                              ComparisonTerms& terms) {
  CaseComparisons cases(out, terms);
  sql::walk(item, cases);
}

std::optional<ColumnFact> direct_column(const sql::Expr& expr) {
  const sql::Expr& bare = without_parentheses(expr);
  if (const auto* identifier = sql::as<sql::Identifier>(&bare)) {
    return ColumnFact{identifier->ident.value, std::nullopt};
  }
  const auto* compound = sql::as<sql::CompoundIdentifier>(&bare);
  if (compound == nullptr || compound->parts.size() < 2) return std::nullopt;
  const size_t last = compound->parts.size() - 1;
  return ColumnFact{compound->parts[last].value, ascii_lower(compound->parts[last - 1].value)};
}

// Recursion follows the tree, whose depth the parser bounds.
std::optional<std::string> numeric_value(const sql::Expr& expr) {
  if (const auto* literal = sql::as<sql::Literal>(&expr)) {
    if (literal->value.kind != sql::LiteralKind::Number) return std::nullopt;
    return std::string(literal->value.text);
  }
  const auto* unary = sql::as<sql::Unary>(&expr);
  if (unary == nullptr || unary->op != sql::UnaryOp::Minus) return std::nullopt;
  std::optional<std::string> operand = numeric_value(*unary->operand);
  if (operand) operand->insert(operand->begin(), '-');
  return operand;
}

std::optional<std::string> direct_string_literal(const sql::Expr& expr) {
  const sql::Expr& bare = without_parentheses(expr);
  if (!is_string_literal(bare)) return std::nullopt;
  return sql::render(bare);
}

}  // namespace rilo
