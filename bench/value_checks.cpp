// The literal checks (ZEMTH001, ZEMTH002) and the comparison facts on one large model,
// at three sizes each (1x, 4x, 16x), to show that their cost grows with the model and
// no faster: a mapping CASE with a branch per numeric code, the same with string codes
// compared on an enum column, and comparisons nested in one another, each holding an IN
// list of 1,000 literals. Each case runs in a fresh child process, so the peak memory it
// reports is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "json/writer.h"
#include "rilo/engine/evaluate.h"

namespace {

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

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

// `CASE WHEN code = <n> THEN ...`: every other code typed by the author, the rest from a
// constant, so half the literals are found in the authored SQL and half are not.
ModelText numeric_mapping(int branches) {
  ModelText text;
  text.query = "SELECT CASE\n";
  text.authored = text.query;
  for (int i = 0; i < branches; ++i) {
    const std::string code = std::to_string(1000 + i);
    const std::string label = " THEN 'label_" + letters(i) + "'\n";
    text.query += "  WHEN code = " + code + label;
    text.authored +=
        "  WHEN code = " + (i % 2 ? code : "@const(\"code_" + letters(i) + "\")") + label;
  }
  text.query += "END AS label FROM t\n";
  text.authored += "END AS label FROM t\n";
  return text;
}

// `CASE WHEN status = 's<n>' THEN ...` on the enum column status: every other member
// typed, the rest written as @enum members.
ModelText enum_mapping(int branches) {
  ModelText text;
  text.query = "SELECT CASE\n";
  text.authored = text.query;
  for (int i = 0; i < branches; ++i) {
    const std::string member = "s" + std::to_string(i);
    const std::string result = " THEN " + std::to_string(i + 2) + "\n";
    text.query += "  WHEN status = '" + member + "'" + result;
    text.authored += "  WHEN status = " +
                     (i % 2 ? "'" + member + "'" : "@enum(\"status\").S" + std::to_string(i)) +
                     result;
  }
  text.query += "END AS code FROM t\n";
  text.authored += "END AS code FROM t\n";
  return text;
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
  const double start = cpu_seconds();
  auto response = rilo::evaluate_json(request);
  const double cpu = cpu_seconds() - start;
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
              shape.name, size, shape.unit,
              static_cast<double>(text.query.size()) / (1024.0 * 1024.0), cpu, peak_megabytes(),
              faults);
  return 0;
}

template <class Work>
int in_child(Work&& work) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    const int status = work();
    std::fflush(stdout);
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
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
      if (status == 0) status = in_child([&] { return run_case(shape, shape.base * factor); });
    }
  }
  return status;
}
