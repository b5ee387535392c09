// What the model's top-level CTEs are: imports of one dependency each, or logical
// steps; and whether the whole model only passes one import through.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rilo/records/model.h"
#include "sql/ast.h"
#include "sql/position.h"

namespace rilo {

// In the order they are detected and reported.
enum class ImportViolation : uint8_t {
  MultipleDependencies,
  AfterLogicalCtes,
  TransformationLogic,
};

// A CTE that makes dependency calls; `calls` is never empty.
struct ImportCte {
  std::vector<std::string> calls;
  std::vector<ImportViolation> violations;
};

struct LogicalCte {};

using CteKind = std::variant<ImportCte, LogicalCte>;

struct CteClassification {
  // As written, without quotes; a view into the parsed tree.
  std::string_view name;
  CteKind kind;
  sql::Position position;  // start of the name
  bool import_shape = false;
  const sql::Cte* cte = nullptr;

  const ImportCte* as_import() const { return std::get_if<ImportCte>(&kind); }
};

// One per CTE of the root WITH clause, in order; deeper CTEs are not classified. Each
// CTE query is rendered once and its calls scanned from that standard form.
std::vector<CteClassification> classify_model(const sql::Query& root);

// The model only renames its one import: one reference, one call, one import-shaped
// CTE, and a root SELECT that merely projects that CTE. ORDER BY and LIMIT do not count.
bool is_passthrough(const Model& model, std::span<const std::string> model_calls,
                    std::span<const CteClassification> ctes, const sql::Query& root);

struct ModelClassification {
  std::vector<std::string> calls;  // of the whole query_sql
  std::vector<CteClassification> ctes;
  bool passthrough = false;
};

// The model calls, the CTE classifications and the passthrough flag, in that order.
ModelClassification model_classification(const Model& model, const sql::Query& root);

}  // namespace rilo
