// The literal checks (ZEMTH001, ZEMTH002) and the comparison facts on one large model,
// at three sizes each (1x, 4x, 16x), to show that their cost grows with the model and
// no faster: a mapping CASE with a branch per numeric code, the same with string codes
// compared on an enum column, and comparisons nested in one another, each holding an IN
// list of 1,000 literals. Each case runs in a fresh child process, so the peak memory it
// reports is its own.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "json/writer.h"
#include "rilo/engine/evaluate.h"

namespace {

// A model's compiled SQL and the SQL its author wrote.
struct ModelText {
  std::string query;
  std::string authored;
};

// A name for `i` without digits, so that it holds no numeric literal of the model.
std::string letters(int i) {
  std::string name;
  do {
    name += static_cast<char>('a' + i % 26);
    i /= 26;
  } while (i > 0);
  return name;
}

// One branch of a mapping CASE: the compared value as compiled, as the author wrote it
// when not typed, and the branch's result.
struct Branch {
  std::string value;
  std::string authored;
  std::string result;
};

// `SELECT CASE WHEN <column> = <value> THEN <result> ... END`: every other value typed by
// the author, the rest not, so half the literals are found in the authored SQL and half
// are not.
template <class MakeBranch>
ModelText mapping(int branches, const std::string& column, MakeBranch&& make_branch) {
  ModelText text;
  text.query = "SELECT CASE\n";
  text.authored = text.query;
  for (int i = 0; i < branches; ++i) {
    const Branch branch = make_branch(i);
    const std::string then = " THEN " + branch.result + "\n";
    text.query += "  WHEN " + column + " = " + branch.value + then;
    text.authored += "  WHEN " + column + " = " + (i % 2 ? branch.value : branch.authored) + then;
  }
  text.query += "END AS mapped FROM t\n";
  text.authored += "END AS mapped FROM t\n";
  return text;
}

// Numeric codes, the untyped ones from constants.
ModelText numeric_mapping(int branches) {
  return mapping(branches, "code", [](int i) {
    return Branch{std::to_string(1000 + i), "@const(\"code_" + letters(i) + "\")",
                  "'label_" + letters(i) + "'"};
  });
}

// String codes on the enum column status, the untyped ones written as @enum members.
ModelText enum_mapping(int branches) {
  return mapping(branches, "status", [](int i) {
    return Branch{"'s" + std::to_string(i) + "'", "@enum(\"status\").S" + std::to_string(i),
                  std::to_string(i + 2)};
  });
}

// `(c0 IN (...) = (c1 IN (...) = ... (c<n-1> IN (...) = 0)))`: every comparison holds
// the IN lists of all those inside it. The literals are distinct and all typed.
ModelText nested_comparisons(int levels) {
  std::string sql = "SELECT 1 AS x FROM t WHERE ";
  for (int level = 0; level < levels; ++level) {
    sql += "(c" + std::to_string(level) + " IN (";
    for (int i = 0; i < 1000; ++i) {
      if (i > 0) sql += ", ";
      sql += std::to_string(level * 1000 + i + 2);
    }
    sql += ") = ";
  }
  sql += "0";
  sql += std::string(static_cast<size_t>(levels), ')');
  sql += "\n";
  return {sql, sql};
}

std::string request_json(const ModelText& text, const char* select_json) {
  std::string out;
  json::Writer writer(out);
  writer.begin_object().key("version").number(uint64_t{1});
  writer.key("project_dir").string(".");
  writer.key("config").raw(std::string(R"({"select":)") + select_json +
                           R"(,"cache":{"enabled":false}})");
  writer.key("models").begin_array().begin_object();
  writer.key("name").string("sales__mart__mapping");
  writer.key("relative_path").string("models/sales/mart/sales__mart__mapping.sql");
  writer.key("query_sql").string(text.query);
  writer.key("authored_sql").string(text.authored);
  writer.key("enum_columns").begin_array().string("status").end_array();
  writer.end_object().end_array().end_object();
  return out;
}

struct Shape {
  const char* name;
  const char* unit;
  int base;  // the 1x size
  std::function<ModelText(int)> make;
  const char* select_json;
};

// One case in this process: prints its line and returns 0, or 1 on failure.
int run_case(const Shape& shape, int size) {
  const ModelText text = shape.make(size);
  const std::string request = request_json(text, shape.select_json);
  const double start = bench::cpu_seconds();
  auto response = rilo::evaluate_json(request);
  const double cpu = bench::cpu_seconds() - start;
  if (!response) {
    std::fprintf(stderr, "%s at %d: evaluation failed: %s\n", shape.name, size,
                 response.error().substr(0, 300).c_str());
    return 1;
  }
  size_t faults = 0;
  for (size_t at = response->find("\"code\":"); at != std::string::npos;
       at = response->find("\"code\":", at + 1)) {
    ++faults;
  }
  std::printf("%-20s %7d %-9s %6.2f MB SQL  %7.3f s cpu  peak %6.0f MB  %6zu faults\n",
              shape.name, size, shape.unit, static_cast<double>(text.query.size()) / (1024.0 * 1024.0),
              cpu, bench::peak_megabytes(), faults);
  return 0;
}

}  // namespace

int main() {
  const Shape shapes[] = {
      {"numeric mapping", "branches", 5'000, numeric_mapping, R"(["ZEMTH001","ZEMTH002"])"},
      {"enum mapping", "branches", 5'000, enum_mapping, R"(["ZEMTH001","ZEMTH002"])"},
      {"nested comparisons", "levels", 15, nested_comparisons,
       R"(["ZEMTJ001","ZEMTH001","ZEMTH002"])"},
  };
  std::printf("value checks: one model per case, sizes 1x, 4x, 16x; cost should grow 4x a step\n");
  int status = 0;
  for (const Shape& shape : shapes) {
    for (const int factor : {1, 4, 16}) {
      if (status != 0) break;
      status = bench::in_child([&] { return run_case(shape, shape.base * factor); });
    }
  }
  return status;
}
