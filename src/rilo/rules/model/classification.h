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
// CTE query is rendered once and its calls scanned from that standard form, unless its
// source shows that the rendering can hold no call (renders_without_doubled_underscore).
// `source` is the text `root` was parsed from; "" when unknown, and then every CTE is
// rendered.
std::vector<CteClassification> classify_model(const sql::Query& root,
                                              std::string_view source = {});

// Whether the standard rendering of SQL whose source text is `source` is sure to hold no
// "__", so no dependency call: the text holds no backslash, and every '_' stands between
// two ASCII letters or digits. The renderer writes texts of the source's tokens
// (upper-cased, re-quoted, doubled quotes undone, joined by spaces) and words and
// punctuation of its own, none of which starts or ends with '_' or holds "__". Two '_'
// can then only meet where the source has "__" (caught), where an escape is undone
// between them (a backslash, caught; a doubled quote leaves one quote between them), or
// where one text ends with '_' and the next starts with one. A token ends with '_' only
// before a character that is no letter or digit: words, numbers and names take in every
// letter and digit that follows a '_' of theirs. So that is caught too.
bool renders_without_doubled_underscore(std::string_view source);

// The source of the CTE at `index` of `root`'s WITH clause and everything after it up to
// the next CTE's name (to the end of `source` for the last), where the CTE's name is a
// view of `source`; "" where it is not (a quoted name with escapes undone).
std::string_view cte_source(const sql::Query& root, size_t index, std::string_view source);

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
