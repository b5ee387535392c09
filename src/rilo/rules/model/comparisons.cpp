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

// `Values`: the literals and identifiers of a whole comparison.
class Values : public sql::ExprVisitor {
 public:
  explicit Values(ComparisonFact& fact) : fact_(fact) {}

  bool enter(const sql::Expr& expr) override {
    if (const auto* identifier = sql::as<sql::Identifier>(&expr)) {
      add_once(fact_.identifiers, identifier->ident.value);
    } else if (const auto* compound = sql::as<sql::CompoundIdentifier>(&expr)) {
      if (!compound->parts.empty()) add_once(fact_.identifiers, compound->parts.back().value);
    } else if (const auto* literal = sql::as<sql::Literal>(&expr)) {
      if (literal->value.kind == sql::LiteralKind::Number) {
        fact_.numeric_values.emplace_back(literal->value.text);
      } else if (is_string_literal(expr)) {
        fact_.string_values.push_back(sql::render(expr));
      }
    } else if (const auto* unary = sql::as<sql::Unary>(&expr)) {
      if (unary->op == sql::UnaryOp::Minus) {
        if (std::optional<std::string> value = numeric_value(*unary->operand)) {
          fact_.numeric_values.push_back("-" + *value);
        }
      }
    }
    return true;
  }

 private:
  ComparisonFact& fact_;
};

// `Columns`: every column reference inside a side.
class Columns : public sql::ExprVisitor {
 public:
  explicit Columns(std::vector<ColumnFact>& columns) : columns_(columns) {}

  bool enter(const sql::Expr& expr) override {
    if (expr.kind == sql::ExprKind::Identifier || expr.kind == sql::ExprKind::CompoundIdentifier) {
      if (std::optional<ColumnFact> column = direct_column(expr)) {
        add_once(columns_, std::move(*column));
      }
    }
    return true;
  }

 private:
  std::vector<ColumnFact>& columns_;
};

// `Strings`: whether a string literal occurs anywhere inside.
class Strings : public sql::ExprVisitor {
 public:
  bool enter(const sql::Expr& expr) override {
    if (is_string_literal(expr)) found = true;
    return !found;
  }

  bool found = false;
};

bool contains_string_literal(const sql::Expr& expr) {
  Strings strings;
  sql::walk(expr, strings);
  return strings.found;
}

ComparisonFact comparison_fact(const sql::Binary& comparison) {
  ComparisonFact fact;
  fact.position = comparison.position;
  Values values(fact);
  sql::walk(comparison, values);
  Columns columns(fact.columns);
  for (const sql::Expr* side : {comparison.left, comparison.right}) {
    if (!direct_column(*side)) sql::walk(*side, columns);
  }
  for (const sql::Expr* side : {comparison.left, comparison.right}) {
    if (!is_string_literal(without_parentheses(*side)) && contains_string_literal(*side)) {
      fact.wrapped_literal = true;
    }
  }
  return fact;
}

// `Comparisons`.
class Comparisons : public sql::ExprVisitor {
 public:
  explicit Comparisons(std::vector<ComparisonFact>& out) : out_(out) {}

  bool enter(const sql::Expr& expr) override {
    const auto* binary = sql::as<sql::Binary>(&expr);
    if (binary != nullptr && sql::is_comparison(binary->op)) {
      out_.push_back(comparison_fact(*binary));
    }
    return true;
  }

 private:
  std::vector<ComparisonFact>& out_;
};

// `CaseComparisons`. The comparisons of an operand or condition are gathered at every
// depth, CASEs nested in it included, so the walk goes on only into the results: each
// comparison is gathered once.
class CaseComparisons : public sql::ExprVisitor {
 public:
  explicit CaseComparisons(std::vector<ComparisonFact>& out) : out_(out) {}

  bool enter(const sql::Expr& expr) override {
    const auto* node = sql::as<sql::Case>(&expr);
    if (node == nullptr) return true;
    if (node->operand != nullptr) collect_comparisons(*node->operand, out_);
    for (const sql::WhenClause* when : node->whens) {
      if (when->condition != nullptr) collect_comparisons(*when->condition, out_);
    }
    for (const sql::WhenClause* when : node->whens) {
      if (when->result != nullptr) sql::walk(*when->result, *this);
    }
    if (node->otherwise != nullptr) sql::walk(*node->otherwise, *this);
    return false;
  }

 private:
  std::vector<ComparisonFact>& out_;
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

void collect_comparisons(const sql::Expr& expr, std::vector<ComparisonFact>& out) {
  Comparisons comparisons(out);
  sql::walk(expr, comparisons);
}

void collect_case_comparisons(const sql::Expr& item, std::vector<ComparisonFact>& out) {
  CaseComparisons cases(out);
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
