/*
 * Classifies each top-level CTE of a parsed model as an import of dependencies or a logical step,
 * and decides whether the model is a passthrough. classify_model walks the root WITH clause in
 * order and cuts each CTE's text out of the source with cte_source. It renders the CTE and scans
 * the rendering for dependency calls only when that text is empty or might render a doubled
 * underscore; otherwise the CTE is classed logical without rendering. An import CTE's violations
 * come from its call count, whether a logical CTE came before it, and its import shape.
 * model_classification runs the whole-query call scan, then the CTE pass, then is_passthrough over
 * both results.
 */
#include "rilo/rules/model/classification.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/simd.h"
#include "rilo/rules/model/dependency_calls.h"
#include "rilo/rules/model/query_facts.h"
#include "sql/render.h"

namespace rilo {
namespace {

// Violations are pushed in enum order. For example, two calls after a logical CTE with import
// shape give {MultipleDependencies, AfterLogicalCtes}. A CTE with no calls never gets here.
std::vector<ImportViolation> import_violations(size_t call_count, bool after_logical,
                                               bool import_shape) {
  std::vector<ImportViolation> violations;
  if (call_count != 1) violations.push_back(ImportViolation::MultipleDependencies);
  if (after_logical) violations.push_back(ImportViolation::AfterLogicalCtes);
  if (!import_shape) violations.push_back(ImportViolation::TransformationLogic);
  return violations;
}

// ASCII only: bytes from 0x80 never count as a letter or digit flanking a '_'.
bool is_ascii_alphanumeric(char c) { return base::is_ascii_letter(c) || base::is_ascii_digit(c); }

// A backslash, or a '_' without an ASCII letter or digit on each side.
bool spoils_rendering(std::string_view source, size_t at) {
  // The caller must pass at < source.size(). A '_' at index 0 or at the last index lacks one
  // neighbour, so it spoils: "_a" spoils at 0, while "a_b" does not at 1.
  if (source[at] == '\\') return true;
  return source[at] == '_' && (at == 0 || at + 1 == source.size() ||
                               !is_ascii_alphanumeric(source[at - 1]) ||
                               !is_ascii_alphanumeric(source[at + 1]));
}

#if BASE_SSE2
// The bytes of `chunk` that are ASCII letters or digits, as 0xFF. Bytes from 0x80 are
// negative to the signed compares, so they fall outside every range.
__m128i alphanumeric_bytes(__m128i chunk) {
  const auto in_range = [](__m128i bytes, char low, char high) {
    // Lanes strictly above low-1 and strictly below high+1, that is, within [low, high].
    // Subtracting or adding one stays within char range for '0', '9', 'a' and 'z'.
    return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
  };
  // OR with 0x20 maps 'A'..'Z' onto 'a'..'z'. Neighbours such as '@' and '[' land on 0x60 and
  // 0x7B, outside the range. Digits are tested on the unfolded chunk because folding would map
  // 0x10..0x19 onto '0'..'9'.
  const __m128i folded = _mm_or_si128(chunk, _mm_set1_epi8(0x20));
  return _mm_or_si128(in_range(folded, 'a', 'z'), in_range(chunk, '0', '9'));
}
#endif

}  // namespace

bool renders_without_doubled_underscore(std::string_view source) {
  // An empty source renders to nothing, so it holds no "__".
  if (source.empty()) return true;
  // Index 0 is judged alone because each vector chunk needs the byte before it.
  if (spoils_rendering(source, 0)) return false;
  size_t at = 1;
#if BASE_SSE2
  // Sixteen bytes at a time, each judged by the bytes loaded one before and one after it:
  // in SQL a '_' comes every few bytes, so stopping at each would cost more.
  const char* const data = source.data();
  const auto load = [data](size_t from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
  };
  // at + 17 <= size keeps load(at + 1), which ends at byte at + 16, inside the text. load(at - 1)
  // is safe since at starts at 1. With size 40, chunks start at 1 and 17, and bytes 33..39 go to
  // the scalar loop; the last byte is always judged there.
  while (at + 17 <= source.size()) {
    const __m128i here = load(at);
    const __m128i underscores = _mm_cmpeq_epi8(here, _mm_set1_epi8('_'));
    const __m128i backslashes = _mm_cmpeq_epi8(here, _mm_set1_epi8('\\'));
    // Lane k of load(at - 1) is the byte before here[k], and lane k of load(at + 1) is the byte
    // after it. A '_' is flanked only when both are letters or digits.
    const __m128i flanked =
        _mm_and_si128(alphanumeric_bytes(load(at - 1)), alphanumeric_bytes(load(at + 1)));
    // Unflanked underscores, plus every backslash.
    const __m128i spoiling = _mm_or_si128(backslashes, _mm_andnot_si128(flanked, underscores));
    if (_mm_movemask_epi8(spoiling) != 0) return false;
    at += 16;
  }
#endif
  // Finishes the tail the vector loop left, or the whole text when SSE2 is not built in.
  for (; at < source.size(); ++at) {
    if (spoils_rendering(source, at)) return false;
  }
  return true;
}

std::string_view cte_source(const sql::Query& root, size_t index, std::string_view source) {
  const auto starts_at = [&](size_t at) -> std::optional<size_t> {
    // Compared as addresses: the name may lie in another text altogether.
    const auto name = reinterpret_cast<uintptr_t>(root.with->ctes[at]->name.value.data());
    const auto begin = reinterpret_cast<uintptr_t>(source.data());
    // An offset equal to source.size() is accepted and yields an empty slice.
    if (name < begin || name - begin > source.size()) return std::nullopt;
    return static_cast<size_t>(name - begin);
  };
  const std::optional<size_t> start = starts_at(index);
  if (!start) return {};
  size_t end = source.size();
  // The last CTE runs to the end of source, so its slice also takes in whatever text follows the
  // WITH clause.
  if (index + 1 < root.with->ctes.size()) {
    const std::optional<size_t> next = starts_at(index + 1);
    // A next name outside source, or one placed before this CTE's start, gives no usable slice.
    // The empty result makes classify_model render the CTE.
    if (!next || *next < *start) return {};
    end = *next;
  }
  return source.substr(*start, end - *start);
}

std::vector<CteClassification> classify_model(const sql::Query& root, std::string_view source) {
  std::vector<CteClassification> classifications;
  if (root.with == nullptr) return classifications;
  classifications.reserve(root.with->ctes.size());
  bool logical_seen = false;
  // Cleared before each render, so each CTE sees only its own rendering while the allocation is
  // reused.
  std::string rendered;  // one buffer for every CTE
  for (size_t index = 0; index < root.with->ctes.size(); ++index) {
    const sql::Cte* cte = root.with->ctes[index];
    std::vector<std::string> calls;
    const std::string_view written = cte_source(root, index, source);
    // An empty slice covers an unknown source, a name outside it, and a bad neighbour, so every
    // such CTE is rendered. When rendering is skipped, calls stays empty and the CTE is logical.
    if (written.empty() || !renders_without_doubled_underscore(written)) {
      rendered.clear();
      sql::render(*cte->query, rendered);
      calls = dependency_calls(rendered);
    }
    // Computed for every CTE, logical ones included, because is_passthrough and the
    // TransformationLogic violation both read it.
    const bool import_shape = dependency_import(*cte->query);
    CteKind kind = LogicalCte{};
    if (calls.empty()) {
      // From here on, each import CTE gets AfterLogicalCtes.
      logical_seen = true;
    } else {
      std::vector<ImportViolation> violations =
          import_violations(calls.size(), logical_seen, import_shape);
      kind = ImportCte{std::move(calls), std::move(violations)};
    }
    // name is a view into root's tree, so the classifications must not outlive root.
    classifications.push_back(
        CteClassification{cte->name.value, std::move(kind), cte->name.position, import_shape, cte});
  }
  return classifications;
}

bool is_passthrough(const Model& model, std::span<const std::string> model_calls,
                    std::span<const CteClassification> ctes, const sql::Query& root) {
  // A model without a WITH clause has no CTE classifications, so it is never a passthrough.
  if (model.references.size() != 1 || model_calls.size() != 1 || ctes.size() != 1 ||
      !ctes.front().import_shape) {
    return false;
  }
  const sql::Select* select = root_select(root);
  return select != nullptr && reads_only_table(*select, ctes.front().name) &&
         is_simple_select(*select);
}

ModelClassification model_classification(const Model& model, const sql::Query& root) {
  ModelClassification classification;
  // Scans the raw query_sql text, not a rendering.
  classification.calls = dependency_calls(model.query_sql);
  // query_sql is passed as the source so CTE names can be found in it by address. If root was
  // parsed from other text, every slice comes out empty and every CTE is rendered.
  classification.ctes = classify_model(root, model.query_sql);
  classification.passthrough =
      is_passthrough(model, classification.calls, classification.ctes, root);
  return classification;
}

}  // namespace rilo
