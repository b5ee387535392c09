/*
 * Checks rilo::load_config_json, which reads the TOML project file of a directory and answers the
 * config as JSON text or an error string. Each Case writes TOML into a fresh ProjectDir and
 * compares the result with the shared default text, edited with default_with where a value
 * differs. The tests cover defaults and write order, rule options of any TOML type, and presence
 * checks run before typing. They also cover typed reader errors with positions, file and size
 * failures, syntax and nesting errors, and validation of the loaded config. Both outcomes are
 * folded into one string so every case is one comparison.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <string>
#include <string_view>

#include "config_texts.h"
#include "project_dir.h"
#include "rilo/config/load.h"

namespace {

using namespace std::string_view_literals;

using config_texts::default_with;
using config_texts::kDefaultJson;

// The JSON that loading the project gives, or its error text.
std::string load(const ProjectDir& project) {
  // The loader is given the project directory as a string, not the path of the file inside it.
  auto result = rilo::load_config_json(project.path().string());
  return result ? *result : result.error();
}

// Each call gets its own ProjectDir, so no case sees a file left behind by another.
std::string load(std::string_view toml) {
  ProjectDir project;
  project.write_project_file(toml);
  return load(project);
}

struct Case {
  std::string_view toml;
  std::string expected;
};

void expect_loads(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(load(c.toml), c.expected) << c.toml;
}

TEST(LoadConfig, DefaultsFillEveryAbsentKey) {
  // Only the top-level rilo table counts: a file without it, an empty one, or a rilo table nested
  // under another table all give the default. As in the JSON reader, a present cache table writes
  // enabled as false, while the default writes true.
  const Case cases[] = {
      {"", std::string(kDefaultJson)},
      {"[project]\nname = \"jaffle\"\n[other.rilo]\nselect = 1\n", std::string(kDefaultJson)},
      {"[rilo]\n", std::string(kDefaultJson)},
      {"rilo = {}\n", std::string(kDefaultJson)},
      {"[rilo.layout]\ndomain_roots = [\"models\"]\n",
       default_with("layout", R"({"levels":["staging","intermediate/clean","intermediate/enriched","mart"],"domain_roots":["models"]})")},
      {"[rilo.cache]\nrequire_cacheable = true\n",
       default_with("cache", R"({"enabled":false,"require_cacheable":true})")},
      {"[rilo]\ncache = {}\n", default_with("cache", R"({"enabled":false,"require_cacheable":false})")},
      {"[rilo.sql_tests]\n", std::string(kDefaultJson)},
      {"[rilo.sql_tests]\npipeline_directory = \"pipelines/daily\"\n",
       default_with("sql_tests", R"({"pipeline_directory":"pipelines/daily"})")},
  };
  expect_loads(cases);
}

TEST(LoadConfig, ValuesAreWrittenBackInDeclaredOrder) {
  // In the third case two keys change. default_with first replaces rule_paths, then the select
  // entry is replaced at the position it has in the unedited default. That position still holds
  // because select is the first key and lies before rule_paths. The 11 is the length of
  // "select":[].
  const Case cases[] = {
      {"[rilo.thresholds]\nmin_tests_per_model = 2\nmax_subdomain_depth = 3\n",
       default_with("thresholds", R"({"max_subdomain_depth":3,"min_tests_per_model":2})")},
      {"[rilo.thresholds]\nmin_tests_per_model = 0\nmax_enum_container_files = 4294967295\n",
       default_with("thresholds", R"({"max_enum_container_files":4294967295,"min_tests_per_model":0})")},
      {"[rilo]\nselect = [\"ZEMTS\", \"ZEMT\"]\nrule_paths = [\"b\", \"a\"]\n",
       default_with("rule_paths", R"(["b","a"])").replace(
           std::string(kDefaultJson).find(R"("select":[])"), 11, R"("select":["ZEMTS","ZEMT"])")},
      {"[rilo.retired_source_tokens]\nz = \"new_z\"\n\"A b\" = \"é\"\n",
       default_with("retired_source_tokens", R"({"A b":"é","z":"new_z"})")},
      {"[[rilo.threshold_overrides]]\nreason = \"legacy\"\nthresholds = { min_tests_per_model = 0 }\n"
       "paths = [\"models/staging/**\"]\n",
       default_with("threshold_overrides",
                    R"([{"paths":["models/staging/**"],"thresholds":{"min_tests_per_model":0},"reason":"legacy"}])")},
      {"[rilo]\nrule_ignores = [{ reason = \"r\", paths = [\"a.sql\"], rules = [\"ZEMTS\"] }]\n",
       default_with("rule_ignores", R"([{"rules":["ZEMTS"],"paths":["a.sql"],"reason":"r"}])")},
      {"[[rilo.rule_exceptions]]\npath = \"models/a.sql\"\nrule = \"ZEMTS001\"\nreason = \"r\"\n",
       default_with("rule_exceptions", R"([{"rule":"ZEMTS001","path":"models/a.sql","reason":"r"}])")},
      {"[[rilo.select_star_allow]]\nreason = \"r\"\npaths = [\"a\", \"b\"]\n",
       default_with("select_star_allow", R"([{"paths":["a","b"],"reason":"r"}])")},
  };
  expect_loads(cases);
}

// Values without a JSON form travel as their TOML text.
TEST(LoadConfig, RuleOptionsCarryAnyValue) {
  // TOML values without a JSON form become their TOML text as strings: dates, times, date-times,
  // inf and nan. A local date-time written with a space comes back with a T separator. 0x10
  // becomes 16, and the dotted key a.b becomes a nested object. Tables are sorted by key. 1e300 is
  // written as 1e+300, and 3.0 keeps its fraction.
  const Case cases[] = {
      {"[rilo.rule_options.ZEMTS002]\nz = [1, -2, 1.5, true, \"s\", [], {b = 1, a = 2}]\n"
       "a.b = 0x10\n",
       default_with("rule_options", R"({"ZEMTS002":{"a":{"b":16},"z":[1,-2,1.5,true,"s",[],{"a":2,"b":1}]}})")},
      {"[rilo.rule_options.ZEMTS002]\nd = 1979-05-27\nt = 07:32:00.5\nl = 1979-05-27 07:32:00\n"
       "o = 1979-05-27T07:32:00-07:00\nz = 1979-05-27T07:32:00Z\n",
       default_with("rule_options", R"({"ZEMTS002":{"d":"1979-05-27","l":"1979-05-27T07:32:00",)"
                                    R"("o":"1979-05-27T07:32:00-07:00","t":"07:32:00.5","z":"1979-05-27T07:32:00Z"}})")},
      {"[rilo.rule_options.ZEMTS002]\na = inf\nb = -inf\nc = nan\nd = 1e300\ne = 3.0\n",
       default_with("rule_options", R"({"ZEMTS002":{"a":"inf","b":"-inf","c":"nan","d":1e+300,"e":3.0}})")},
  };
  expect_loads(cases);
}

TEST(LoadConfig, TableLevelChecksComeBeforeTyping) {
  // Unknown keys are listed sorted, as alpha, zeta, whatever their file order, and they are
  // reported before missing entry keys. Missing keys are reported as "must be a non-empty value".
  // Within rule_ignores, rules is checked before paths. The cases show rule_exceptions checked
  // before the other three sections, and select_star_allow before threshold_overrides. Only
  // presence is checked here, so rules = 5 gets past it.
  const Case cases[] = {
      {"rilo = 5\n", "rilo must be a table"},
      {"rilo = [1]\n", "rilo must be a table"},
      {"[rilo]\nzeta = 1\nselect = []\nalpha = \"x\"\n", "unknown rilo config keys: alpha, zeta"},
      // Unknown keys are reported before missing entry keys.
      {"[rilo]\nzeta = 1\nrule_ignores = [{}]\n", "unknown rilo config keys: zeta"},
      {"[[rilo.rule_ignores]]\nrules = [\"ZEMTS\"]\nreason = \"r\"\n",
       "rilo.rule_ignores.paths must be a non-empty value"},
      // Keys are looked up in their order, sections in theirs, whatever the file order.
      {"[[rilo.rule_ignores]]\nreason = \"r\"\n", "rilo.rule_ignores.rules must be a non-empty value"},
      {"[[rilo.threshold_overrides]]\n[[rilo.select_star_allow]]\n[[rilo.rule_ignores]]\n"
       "[[rilo.rule_exceptions]]\nrule = \"ZEMTS001\"\npath = \"a\"\n",
       "rilo.rule_exceptions.reason must be a non-empty value"},
      {"[[rilo.threshold_overrides]]\n[[rilo.select_star_allow]]\npaths = []\n",
       "rilo.select_star_allow.reason must be a non-empty value"},
      {"[[rilo.threshold_overrides]]\npaths = []\nreason = \"r\"\n",
       "rilo.threshold_overrides.thresholds must be a non-empty value"},
      // Presence only: the wrong type of a present key is found later.
      {"[[rilo.rule_ignores]]\nrules = 5\nreason = \"r\"\n",
       "rilo.rule_ignores.paths must be a non-empty value"},
      // Only tables inside arrays are tested.
      {"[rilo]\nrule_ignores = [5]\n",
       "invalid rilo config: invalid type: number 5, expected an object at line 2 column 17"},
      {"[rilo]\nrule_ignores = {}\n",
       "invalid rilo config: invalid type: an object, expected an array at line 2 column 16"},
  };
  expect_loads(cases);
}

TEST(LoadConfig, ReaderErrorsNameTheValueAndItsPlace) {
  // Positions point at the offending value. For example, "min_tests_per_model = " is 22
  // characters, so the value sits at column 23. An unknown field is placed at column 1 of its
  // line. The last two cases show that the fault reported is the first one in file order.
  const Case cases[] = {
      {"[rilo.thresholds]\nmin_tests_per_model = 4294967296\n",
       "invalid rilo config: invalid value: integer 4294967296 is out of range, expected an "
       "unsigned 32-bit integer at line 2 column 23"},
      {"[rilo.thresholds]\nmin_tests_per_model = -1\n",
       "invalid rilo config: invalid type: number -1, expected an unsigned 32-bit integer at "
       "line 2 column 23"},
      {"[rilo.thresholds]\nmin_tests_per_model = 1.0\n",
       "invalid rilo config: invalid type: number 1.0, expected an unsigned 32-bit integer at "
       "line 2 column 23"},
      {"[rilo]\nselect = \"ZEMT\"\n",
       "invalid rilo config: invalid type: a string, expected an array at line 2 column 10"},
      {"[rilo]\nselect = [\"ZEMT\", 1979-05-27]\n",
       "invalid rilo config: invalid type: a date, expected a string at line 2 column 19"},
      {"[rilo.cache]\nenabled = \"yes\"\n",
       "invalid rilo config: invalid type: a string, expected a boolean at line 2 column 11"},
      {"[rilo]\nlayout = []\n",
       "invalid rilo config: invalid type: an array, expected an object at line 2 column 10"},
      {"[rilo.layout]\nlevels = [\"mart\"]\nlevel = []\n",
       "invalid rilo config: unknown field `level`, expected one of `levels`, `domain_roots` at "
       "line 3 column 1"},
      {"[[rilo.rule_ignores]]\nrules = [\"ZEMTS\"]\npaths = [\"a\"]\nreason = \"r\"\nnote = \"\"\n",
       "invalid rilo config: unknown field `note`, expected one of `rules`, `paths`, `reason` at "
       "line 5 column 1"},
      {"[rilo.rule_options]\nZEMTS001 = 1\n",
       "invalid rilo config: invalid type: number 1, expected an object at line 2 column 12"},
      // The first fault in the file is reported, not the first key in sorted order.
      {"[rilo]\nselect = 1\nignore = 2\n",
       "invalid rilo config: invalid type: number 1, expected an array at line 2 column 10"},
      {"[rilo]\nignore = 2\nselect = 1\n",
       "invalid rilo config: invalid type: number 2, expected an array at line 2 column 10"},
  };
  expect_loads(cases);
}

// The steps run in sequence on one project file: missing, a directory, a FIFO, bytes that are not
// UTF-8, and finally a directory path with a NUL in it.
TEST(LoadConfig, UnreadableFilesAreLoadErrors) {
  ProjectDir project;
  const std::string file = project.project_file().string();
  auto load_here = [&] {
    auto result = rilo::load_config_json(project.path().string());
    return result ? *result : result.error();
  };
  EXPECT_EQ(load_here(), "could not load rilo config from " + file + ": No such file or directory");
  // A directory is made at the file's own path, so the path exists but cannot be read as a file.
  std::filesystem::create_directory(project.project_file());
  EXPECT_EQ(load_here(), "could not load rilo config from " + file + ": Is a directory");
  // The directory is removed first because mkfifo fails on a path that already exists.
  std::filesystem::remove(project.project_file());
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(load_here(), "could not load rilo config from " + file + ": not a regular file");
  std::filesystem::remove(project.project_file());
  // The byte \xff can never appear in UTF-8, so the read fails before any TOML is parsed.
  project.write_project_file("[rilo]\nselect = [\"\xff\"]\n");
  EXPECT_EQ(load_here(),
            "could not load rilo config from " + file + ": stream did not contain valid UTF-8");
  // Only the ending is compared, because the path echoed in the message would carry the NUL byte.
  const std::string with_nul = project.path().string() + std::string(1, '\0') + "x";
  auto result = rilo::load_config_json(with_nul);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().ends_with(": file name contains a NUL byte")) << result.error();
}

// A project file is refused unread past its bound; one of exactly the bound loads.
TEST(LoadConfig, AProjectFilePastItsBoundIsAnError) {
  ProjectDir project;
  const std::string too_large = "could not load rilo config from " +
                                project.project_file().string() + ": file is larger than " +
                                std::to_string(rilo::kMaxProjectFileBytes) + " bytes";
  // "[rilo]\n#" opens a comment that the x padding fills. The resize and the final newline make
  // the text exactly kMaxProjectFileBytes bytes long, and it still loads as the default.
  std::string text = "[rilo]\n#";
  text.resize(rilo::kMaxProjectFileBytes - 1, 'x');
  text += '\n';
  project.write_project_file(text);
  EXPECT_EQ(load(project), std::string(kDefaultJson));
  // One byte more than the bound must already give the size error.
  project.write_project_file(text + "\n");
  EXPECT_EQ(load(project), too_large);
  // Sparse: a read of the whole file would take a gigabyte.
  std::filesystem::resize_file(project.project_file(), uintmax_t{1} << 30);
  EXPECT_EQ(load(project), too_large);
}

TEST(LoadConfig, SyntaxErrorsAreLoadErrors) {
  ProjectDir project;
  const std::string prefix = "could not load rilo config from " + project.project_file().string() + ": ";
  // The sv suffix keeps the embedded NUL, since a plain literal converted to string_view would
  // stop at it. The other texts hold an unclosed array, a duplicate key, a duplicate table, triple
  // brackets, text after a value and a non-ASCII bare key.
  const std::string_view texts[] = {
      "[rilo]\nselect = [\n",
      "[rilo]\nselect = []\nselect = []\n",
      "[rilo]\n[rilo]\n",
      "rilo = \"a\0b\"\n"sv,
      "[[[rilo]]]\n",
      "[rilo]\nselect = [] \u00e9\n",
      "[rilo]\n\u0101 = 1\n",
  };
  for (std::string_view text : texts) {
    project.write_project_file(text);
    auto result = rilo::load_config_json(project.path().string());
    ASSERT_FALSE(result) << text;
    EXPECT_TRUE(result.error().starts_with(prefix)) << result.error();
    EXPECT_NE(result.error().find(" at line "), std::string::npos) << result.error();
  }
}

// The parser's own limit covers arrays and inline tables but not dotted keys and
// headers; every form must end in an error, not a crash.
TEST(LoadConfig, AbsurdNestingIsAnError) {
  auto repeat = [](std::string_view part, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += part;
    return out;
  };
  // Two distinct limits are expected: 127 levels for tables and arrays overall, and 64 levels of
  // arrays and inline tables within one value.
  const std::string too_deep = "tables and arrays nest deeper than 127 levels at line";
  const std::string inline_too_deep =
      "arrays and inline tables nest deeper than 64 levels within one value at line";
  // 200000 parts is far past either limit. The rule_options cases show the limits also hold inside
  // option values: 200 dotted parts pass 127, and 65 brackets pass 64.
  const std::pair<std::string, std::string> cases[] = {
      {repeat("a.", 200000) + "b = 1\n", too_deep},
      {"[" + repeat("a.", 200000) + "b]\n", too_deep},
      {"[[" + repeat("a.", 200000) + "b]]\n", too_deep},
      {"x = " + repeat("[", 200000) + repeat("]", 200000) + "\n", inline_too_deep},
      {"x = " + repeat("{a=", 200000) + "1" + repeat("}", 200000) + "\n", inline_too_deep},
      {"x = {" + repeat("a.", 200000) + "b = 1}\n", too_deep},
      {"[rilo.rule_options.ZEMTS001]\n" + repeat("a.", 200) + "b = 1\n", too_deep},
      {"[rilo.rule_options.ZEMTS001]\nx = " + repeat("[", 65) + repeat("]", 65) + "\n",
       inline_too_deep},
      // Each header goes one array and one table deeper than the one before.
      {[] {
         std::string chain, key = "a";
         // Header i has i+1 segments. With 100 headers, each adding an array and a table, the
         // chain passes 127 levels well before the last header.
         for (int i = 0; i < 100; ++i, key += ".a") chain += "[[" + key + "]]\n";
         return chain;
       }(),
       too_deep},
  };
  for (const auto& [text, message] : cases) {
    const std::string result = load(text);
    // The failure output is cut to 200 characters because the result may be very long.
    EXPECT_TRUE(result.starts_with("could not load rilo config from ")) << result.substr(0, 200);
    EXPECT_NE(result.find(message), std::string::npos) << result.substr(0, 200);
  }
}

TEST(LoadConfig, ValidationRunsOnTheLoadedConfig) {
  // Each file here passes the presence checks, including a rule_ignores entry with empty paths.
  // The error then comes from validating the loaded config.
  const Case cases[] = {
      {"[rilo.layout]\nlevels = []\n",
       "rilo.layout.levels must contain at least one normalized relative path"},
      {"[[rilo.rule_ignores]]\nrules = [\"ZEMTS\"]\npaths = []\nreason = \"r\"\n",
       "rilo.rule_ignores requires rules, paths, and reason"},
      {"[rilo]\nselect = [\"zemt\"]\n", "malformed rilo rule selector: zemt"},
  };
  expect_loads(cases);
}

}  // namespace
