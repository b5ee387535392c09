/*
 * Tests the JSON writers for record types against the record reader: records parsed from fixed
 * texts must write back byte for byte, reread as equal, and in KeyOrder::Sorted match an
 * independently re-sorted copy. Declared order keeps each record's field order, while untyped
 * values such as config come out key-sorted. Defaults, optional nulls, the data_type alias and
 * enumeration spellings are checked too.
 */
#include "rilo/records/record_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/fields.h"
#include "rilo/records/record_reader.h"

namespace rilo {
namespace {

// Parses one record with read_into; a failed parse fails the test but still returns the record as
// read_into left it.
template <class Record>
Record read_record_text(std::string_view text) {
  Record record;
  auto ok = json::read_document(text,
                                [&](json::Reader& reader) { return read_into(reader, record); });
  EXPECT_TRUE(ok) << ok.error().text();
  return record;
}

// The canonical form computed independently: untyped trees keep object keys sorted.
std::string resorted(std::string_view text) {
  // Reading into an untyped json tree and writing it back yields every object's keys sorted, which
  // is what KeyOrder::Sorted must reproduce.
  json::Reader reader(text);
  auto tree = reader.read_value();
  EXPECT_TRUE(tree) << tree.error().text();
  return json::to_json(*tree);
}

// Keys are in the writer's declared order so output can match this text exactly; only config's
// objects are out of key order, to show that untyped values get sorted.
constexpr std::string_view kModel =
    R"({"name":"m","relative_path":"models/m.sql","query_sql":"select\n1","authored_sql":"",)"
    R"("config":{"z":{"b":1,"a":2},"a":null},)"
    R"("references":[{"ref_kind":"ref","ref_name":"x","ref_package":null}],)"
    R"("columns":[{"name":"id","type":"int","nullable":null,"audit_count":0}],)"
    R"("enum_columns":["s"],)"
    R"("enum_declarations":[{"name":"e","relative_path":"p","members":[{"name":"a","value":-1}],)"
    R"("value":null,"value_type":null,"render_as":"text"}],)"
    R"("constant_declarations":[],"declared_audit_count":2,"targeting_test_count":0})";

// The expected text is kModel with its 28-character config substring swapped for the same object
// with keys sorted at both levels.
TEST(ModelJson, DeclaredOrderRoundTrips) {
  // Written back, an untyped object comes out in key order; everything else as given.
  const std::string expected =
      std::string(kModel).replace(std::string(kModel).find(R"({"z":{"b":1,"a":2},"a":null})"),
                                  28, R"({"a":null,"z":{"a":2,"b":1}})");
  const Model model = read_record_text<Model>(kModel);
  EXPECT_EQ(to_json(model), expected);
  // Rereading the written text must give a record equal to the first read, so nothing is lost in
  // the trip.
  EXPECT_EQ(read_record_text<Model>(to_json(model)), model);
}

// A default Model writes every key, with empty strings, {} for config, empty arrays and zero
// counts, rather than leaving any out.
TEST(ModelJson, EveryKeyOfAnEmptyModelIsWritten) {
  EXPECT_EQ(to_json(Model{}),
            R"({"name":"","relative_path":"","query_sql":"","authored_sql":"","config":{},)"
            R"("references":[],"columns":[],"enum_columns":[],"enum_declarations":[],)"
            R"("constant_declarations":[],"declared_audit_count":0,"targeting_test_count":0})");
}

// The reader accepts data_type as the key for the column type, but the writer always writes type;
// the missing name and audit_count come out as "" and 0.
TEST(ModelJson, ColumnIsWrittenWithTypeWhateverItWasReadAs) {
  const Column column = read_record_text<Column>(R"({"data_type":"text","nullable":true})");
  EXPECT_EQ(to_json(column), R"({"name":"","type":"text","nullable":true,"audit_count":0})");
  // 4294967295 is the largest u32, so audit_count keeps it unchanged; the escaped quote and
  // newline in name survive both directions.
  const Column other = read_record_text<Column>(
      R"({"name":"a\"b\n","type":"int","nullable":false,"audit_count":4294967295})");
  EXPECT_EQ(to_json(other, KeyOrder::Sorted),
            R"({"audit_count":4294967295,"name":"a\"b\n","nullable":false,"type":"int"})");
}

TEST(ModelJson, SortedOrderIsTheCanonicalForm) {
  const Model model = read_record_text<Model>(kModel);
  const std::string sorted = to_json(model, KeyOrder::Sorted);
  EXPECT_EQ(sorted, resorted(to_json(model)));
  // The prefix shows that sorting reaches nested records too: inside columns, audit_count comes
  // before name.
  EXPECT_TRUE(sorted.starts_with(R"({"authored_sql":"","columns":[{"audit_count":0,"name":"id")"))
      << sorted;
}

// append_json adds to what the buffer already holds; default References write ref_package as null,
// so that field is optional while the other two are plain strings.
TEST(ModelJson, AppendsToTheCallersBuffer) {
  std::string out = "[";
  append_json(out, Reference{"ref", "a", "pkg"});
  out += ",";
  append_json(out, std::vector<Reference>{{}, {}}, KeyOrder::Sorted);
  EXPECT_EQ(out,
            R"([{"ref_kind":"ref","ref_name":"a","ref_package":"pkg"},[{"ref_kind":"",)"
            R"("ref_name":"","ref_package":null},)"
            R"({"ref_kind":"","ref_name":"","ref_package":null}])");
}

// case_index is the largest u64 value and the parameter carries an untyped value tree; both must
// survive a round trip.
constexpr std::string_view kSqlTest =
    R"({"source_path":"tests/unit/a.sql","ownership_root":"tests/unit","block_index":3,)"
    R"("name":"t","explicit_name":null,"parent_name":"p","case_name":null,)"
    R"("case_index":18446744073709551615,"case_fingerprint":null,)"
    R"("parameter_schema":[{"name":"x","type":"int","nullable":false}],)"
    R"("parameters":[{"name":"x","type":"int","value":{"k":[1,2.5,"s"]}}],"mode":"table_fn",)"
    R"("expected_model_names":["m"],"assertion_names":[],"assertion_target_model_names":["m"],)"
    R"("target_model_names":[],"tested_resources":[{"kind":"udf","name":"f"}]})";

constexpr std::string_view kSqlScenario =
    R"({"source_path":"s.yml","ownership_root":"tests","name":"n","description":null,)"
    R"("expected_model_names":["a","b"],"assertion_names":["x"],)"
    R"("assertion_target_model_names":[],"target_model_names":["a"]})";

constexpr std::string_view kCustomRule =
    R"({"code":"XZEMTC001","family":"C","slug":"s","message":"m","remediation":"r",)"
    R"("enabled_by_default":true,"implementation_fingerprint":"f","source":null,)"
    R"("source_line":7,"source_column":0,"owner":"o","project_wide":false,"check_name":"c",)"
    R"("test_case_count":4294967295})";

constexpr std::string_view kCustomHost =
    R"({"program":"python3","arguments":["-m","h"],"timeout_millis":1000,)"
    R"("runtime_version":"3.12","payload":{"a":[null,true]}})";

// Each text must already be in declared order, with its untyped objects sorted, since to_json is
// compared with it verbatim; the Sorted check uses resorted as the reference.
template <class Record>
void expect_round_trip(std::string_view text) {
  const Record record = read_record_text<Record>(text);
  EXPECT_EQ(to_json(record), text);
  EXPECT_EQ(read_record_text<Record>(to_json(record)), record);
  EXPECT_EQ(to_json(record, KeyOrder::Sorted), resorted(text));
}

TEST(RecordJson, SqlTestFact) { expect_round_trip<SqlTestFact>(kSqlTest); }
TEST(RecordJson, SqlScenarioFact) { expect_round_trip<SqlScenarioFact>(kSqlScenario); }
TEST(RecordJson, CustomRule) { expect_round_trip<CustomRule>(kCustomRule); }
TEST(RecordJson, CustomHostSpec) { expect_round_trip<CustomHostSpec>(kCustomHost); }

// Records whose keys all have defaults read `{}` as their default value.
TEST(RecordJson, AllDefaultRecordsAcceptAnEmptyObject) {
  EXPECT_EQ(read_record_text<Reference>("{}"), Reference{});
  EXPECT_EQ(read_record_text<Column>("{}"), Column{});
  EXPECT_EQ(read_record_text<DeclarationMember>("{}"), DeclarationMember{});
  EXPECT_EQ(read_record_text<Declaration>("{}"), Declaration{});
  EXPECT_EQ(read_record_text<Model>("{}"), Model{});
}

TEST(RecordJson, EnumerationSpellings) {
  // Assumes kSqlTestModeNames is indexed by each SqlTestMode's underlying value, starting at zero.
  for (size_t i = 0; i < kSqlTestModeNames.size(); ++i) {
    EXPECT_EQ(name(static_cast<SqlTestMode>(i)), kSqlTestModeNames[i]);
  }
  EXPECT_EQ(name(SqlTestMode::TableFn), "table_fn");
  EXPECT_EQ(name(DirectTestResourceKind::Macro), "macro");
  EXPECT_EQ(to_json(TestedResource{DirectTestResourceKind::TableFn, "x"}),
            R"({"kind":"table_fn","name":"x"})");
}

// Only six keys are given; the rest write their defaults: false, zero, the empty string, or null
// for the optional source.
TEST(RecordJson, DefaultedOptionalFieldsAreWrittenAsNull) {
  const CustomRule rule = read_record_text<CustomRule>(
      R"({"code":"c","family":"f","slug":"s","message":"m","remediation":"r",)"
      R"("implementation_fingerprint":"i"})");
  EXPECT_EQ(to_json(rule),
            R"({"code":"c","family":"f","slug":"s","message":"m","remediation":"r",)"
            R"("enabled_by_default":false,"implementation_fingerprint":"i","source":null,)"
            R"("source_line":0,"source_column":0,"owner":"","project_wide":false,)"
            R"("check_name":"","test_case_count":0})");
}

}  // namespace
}  // namespace rilo
