/*
 * Checks how read_evaluate_request reads the scope_index object. When the object is absent, the
 * result is an empty index with schema version 2 and every flag false. A full index fills the
 * typed facts that the rules read. A parameterized suite shows which variants are accepted and
 * which are rejected, and with what exact message. request_with splices raw JSON fragments into
 * one fixed template, so each case changes a single array or the version while every other
 * required key stays present. Expected error columns count characters of that template, so
 * changing any fixed fragment shifts them.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rilo/records/request_reader.h"

namespace rilo {
namespace {

// Six completeness flags, of which only discovery and placement are true; the full read later
// checks placement.
constexpr std::string_view kCompleteness =
    R"({"discovery":true,"static_visibility":false,"runtime_usage":false,)"
    R"("relationships":false,"placement":true,"promotion_impact":false})";

// Each field is raw JSON text spliced in unquoted, so schema_version becomes a number. The
// defaults give version 2 and empty arrays, which the well_formed case shows is accepted.
struct IndexParts {
  std::string schema_version = "2";
  std::string resources = "[]";
  std::string declarations = "[]";
  std::string usages = "[]";
  std::string grants = "[]";
  std::string diagnostics = "[]";
};

// A request whose index holds every required key, with the given arrays.
std::string request_with(const IndexParts& parts) {
  // ownership_roots, visibility and inaccessible are fixed one-element arrays. The prefix up to
  // the version is 33 characters long, so the version value always starts at column 34.
  return R"({"scope_index":{"schema_version":)" + parts.schema_version +
         R"(,"ownership_roots":[{"path":"models/sales"}],"resources":)" + parts.resources +
         R"(,"declarations":)" + parts.declarations + R"(,"usages":)" + parts.usages +
         R"(,"grants":)" + parts.grants +
         R"(,"visibility":[{"resource":"r","declaration":"d","reason":"inherited_ancestor"}])"
         R"(,"inaccessible":[{"resource":"r","declaration":"d","reason":"sibling_scope"}])"
         R"(,"diagnostics":)" + parts.diagnostics + R"(,"complete":true,"completeness":)" +
         std::string(kCompleteness) + "}}";
}

// Builds one declaration object with every required key. metadata is spliced in as given.
std::string declaration(std::string_view metadata) {
  std::string text =
      R"({"identity":"enum:status","kind":"enum","name":"status","path":"models/sales/enums.yml",)"
      R"("line":3,"column":5,"scope":"local","role":"enums","role_root":"models/sales",)"
      R"("ownership_root":"models")";
  // An empty view leaves out the metadata key entirely, which the metadata_absent case rejects.
  // Passing "{}" instead gives present but empty metadata, which is accepted.
  if (!metadata.empty()) text += R"(,"metadata":)" + std::string(metadata);
  return text + "}";
}

// With no scope_index key at all, the reader supplies the defaults rather than failing.
TEST(ScopeIndex, AbsentIsTheEmptyIndex) {
  auto request = read_evaluate_request("{}");
  ASSERT_TRUE(request);
  const ScopeIndexFacts& index = request->scope_index;
  EXPECT_EQ(index.schema_version, 2u);
  EXPECT_TRUE(index.ownership_roots.empty() && index.resources.empty() &&
              index.declarations.empty() && index.usages.empty() && index.grants.empty() &&
              index.visibility.empty() && index.inaccessible.empty() &&
              index.diagnostics.empty());
  EXPECT_FALSE(index.complete);
  const ScopeCompleteness& c = index.completeness;
  EXPECT_FALSE(c.discovery || c.static_visibility || c.runtime_usage || c.relationships ||
               c.placement || c.promotion_impact);
}

TEST(ScopeIndex, ReadsTheFieldsTheRulesUse) {
  IndexParts parts;
  // An explicit null for ownership_root_kind is read as an empty optional.
  parts.resources =
      R"([{"identity":"model:a","kind":"function","name":"a","path":"functions/a.sql",)"
      R"("ownership_root":"functions","ownership_root_kind":null}])";
  parts.declarations =
      "[" + declaration(R"({"enum":{"members":[{"name":"open"}],"scalar_type":"text"},)"
                        R"("macro":null})") +
      "]";
  parts.usages = R"([{"consumer":"c","declaration":"d","kind":"runtime"}])";
  parts.grants = R"([{"resource":"r","declaration":"d","through":"t","kind":"expected_model"}])";
  parts.diagnostics = R"([{"code":"S024","message":"m","severity":"warning","line":null}])";
  auto request = read_evaluate_request(request_with(parts));
  ASSERT_TRUE(request) << request.error().text();
  const ScopeIndexFacts& index = request->scope_index;
  EXPECT_TRUE(index.complete);
  EXPECT_TRUE(index.completeness.placement);
  // The template's ownership root gives only a path, so its resource_kind stays empty.
  EXPECT_FALSE(index.ownership_roots.at(0).resource_kind);
  EXPECT_EQ(index.resources.at(0).kind, ResourceKind::Function);
  EXPECT_FALSE(index.resources.at(0).ownership_root_kind);
  const ScopeDeclaration& d = index.declarations.at(0);
  EXPECT_EQ(d.kind, DeclarationKind::Enum);
  EXPECT_EQ(d.scope, ScopeKind::Local);
  EXPECT_EQ(d.role, "enums");
  EXPECT_EQ(d.role_root, "models/sales");
  // bucket_path is absent from the declaration text and reads as empty.
  EXPECT_FALSE(d.bucket_path);
  EXPECT_EQ(d.line, 3u);
  ASSERT_TRUE(d.metadata.enum_);
  EXPECT_EQ(d.metadata.enum_->members.at(0).name, "open");
  EXPECT_FALSE(d.metadata.macro);
  EXPECT_EQ(index.usages.at(0).kind, UsageKind::Runtime);
  EXPECT_EQ(index.visibility.at(0).reason, VisibilityReason::InheritedAncestor);
  EXPECT_EQ(index.inaccessible.at(0).reason, InaccessibleReason::SiblingScope);
  EXPECT_EQ(index.diagnostics.at(0).code, ScopeDiagnosticCode::S024);
  EXPECT_EQ(index.diagnostics.at(0).severity, DiagnosticSeverity::Warning);
}

// An empty error marks a case that must be accepted.
struct IndexCase {
  const char* name;
  std::string text;
  std::string error;  // empty: the request is valid
};

class ScopeIndexCases : public testing::TestWithParam<IndexCase> {};

TEST_P(ScopeIndexCases, AcceptsOrRejects) {
  auto request = read_evaluate_request(GetParam().text);
  if (GetParam().error.empty()) {
    // gtest builds the streamed text only when the check fails, so error() is reached only on a
    // failed read.
    EXPECT_TRUE(request) << request.error().text();
  } else {
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().text(), GetParam().error);
  }
}

// Each with_ helper returns the default parts with one field replaced, so a case differs from
// well_formed in just that place.
IndexParts with_declaration(std::string_view metadata) {
  IndexParts parts;
  parts.declarations = "[" + declaration(metadata) + "]";
  return parts;
}

IndexParts with_version(std::string version) {
  IndexParts parts;
  parts.schema_version = std::move(version);
  return parts;
}

IndexParts with_grants(std::string grants) {
  IndexParts parts;
  parts.grants = std::move(grants);
  return parts;
}

IndexParts with_usages(std::string usages) {
  IndexParts parts;
  parts.usages = std::move(usages);
  return parts;
}

IndexParts with_diagnostics(std::string diagnostics) {
  IndexParts parts;
  parts.diagnostics = std::move(diagnostics);
  return parts;
}

// Error columns point into the spliced template. metadata_absent fails at column 302, the
// declaration's closing brace, and unknown variants fail at the column of their value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScopeIndexCases,
    testing::Values(
        IndexCase{"well_formed", request_with({}), ""},
        IndexCase{"empty_object", R"({"scope_index":{}})",
                  "missing field `schema_version` at line 1 column 17"},
        IndexCase{"null", R"({"scope_index":null})",
                  "invalid type: null, expected an object at line 1 column 16"},
        IndexCase{"schema_1", request_with(with_version("1")),
                  "unsupported scope metadata schema version 1; expected 2 at line 1 column 34"},
        IndexCase{"schema_3", request_with(with_version("3")),
                  "unsupported scope metadata schema version 3; expected 2 at line 1 column 34"},
        // The version is judged as soon as it is read, before any later fault.
        IndexCase{"schema_3_before_bad_key",
                  R"({"scope_index":{"schema_version":3,"bogus":1}})",
                  "unsupported scope metadata schema version 3; expected 2 at line 1 column 34"},
        IndexCase{"metadata_empty_object", request_with(with_declaration("{}")), ""},
        IndexCase{"metadata_absent", request_with(with_declaration("")),
                  "missing field `metadata` at line 1 column 302"},
        IndexCase{"metadata_unknown_key", request_with(with_declaration(R"({"enums":null})")),
                  "unknown field `enums`, expected one of `macro`, `enum`, `constant` "
                  "at line 1 column 315"},
        IndexCase{"constant_metadata",
                  request_with(with_declaration(
                      R"({"constant":{"logical_type":"int","item_count":null,"nullable":false}})")),
                  ""},
        IndexCase{"grant_kind_runtime",
                  request_with(with_grants(
                      R"([{"resource":"r","declaration":"d","through":"t","kind":"runtime"}])")),
                  "unknown variant `runtime`, expected `expected_model` at line 1 column 190"},
        IndexCase{"usage_kind_runtime",
                  request_with(with_usages(
                      R"([{"consumer":"c","declaration":"d","kind":"runtime","through":null}])")),
                  ""},
        IndexCase{"diagnostic_three_keys",
                  request_with(with_diagnostics(R"([{"code":"S001","message":"m",)"
                                                R"("severity":"error"}])")),
                  ""},
        IndexCase{"diagnostic_severity_info",
                  request_with(with_diagnostics(R"([{"code":"S001","message":"m",)"
                                                R"("severity":"info"}])")),
                  "unknown variant `info`, expected one of `error`, `warning` "
                  "at line 1 column 349"},
        IndexCase{"diagnostic_code_S025",
                  request_with(with_diagnostics(R"([{"code":"S025","message":"m",)"
                                                R"("severity":"error"}])")),
                  "unknown variant `S025`, expected one of `S001`, `S002`, `S003`, `S004`, `S005`, "
                  "`S006`, `S007`, `S008`, `S009`, `S010`, `S011`, `S012`, `S013`, `S014`, `S015`, "
                  "`S016`, `S017`, `S018`, `S019`, `S020`, `S021`, `S022`, `S023`, `S024` at line "
                  "1 column 317"},
        IndexCase{"diagnostic_without_severity",
                  request_with(with_diagnostics(R"([{"code":"S001","message":"m"}])")),
                  "missing field `severity` at line 1 column 337"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace rilo
