// The join and comparison checks walk expressions within walks (a comparison's literals,
// the CASEs inside CASE results, constant conditions). The deepest trees the parser
// accepts go through them in a thread with a 1 MB stack, as when Python calls from a
// small thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deep_nesting.h"
#include "model_fixture.h"
#include "sql/parse.h"

namespace {

using deep_nesting::repeat;

using Shape = std::function<std::string(size_t)>;
const Shape kShapes[] = {
    // Constant conditions: NOT, IS TRUE and parentheses around a comparison.
    [](size_t d) { return "select * from a join b on " + repeat("not (", d) + "1 = 1" + repeat(")", d); },
    [](size_t d) { return "select * from a join b on 1 = 1" + repeat(" is true", d); },
    // Comparisons inside comparisons.
    [](size_t d) { return "select * from t where " + repeat("(a = ", d) + "'x'" + repeat(")", d); },
    // CASEs in results and in conditions.
    [](size_t d) { return "select " + repeat("case when a = 1 then ", d) + "1" + repeat(" end", d) + " as x"; },
    [](size_t d) { return "select " + repeat("case when ", d) + "a = 1" + repeat(" then 1 end", d) + " as x"; },
    [](size_t d) { return "select case " + repeat("case ", d) + "a" + repeat(" when 1 then 2 end", d) + " when 1 then 2 end as x"; },
    // Negated numbers.
    [](size_t d) { return "select * from t where x > " + repeat("- ", d) + "5"; },
};

TEST(SelectFactsDepth, DeepestAcceptedModelsFitInOneMegabyteOfStack) {
  std::vector<std::string> deepest;
  for (const Shape& shape : kShapes) {
    const size_t low = deep_nesting::deepest_accepted(shape, 4 * sql::kMaxDepth);
    ASSERT_GT(low, size_t{100}) << shape(1);
    deepest.push_back(shape(low));
  }
  deep_nesting::run_with_stack(size_t{1} << 20, [&] {
    for (const std::string& sql : deepest) {
      rilo::Model model = rules_test::model_with_sql(sql);
      model.authored_sql = sql;
      model.enum_columns = {"a"};
      const auto faults = rules_test::evaluate(
          model, {"ZEMTJ001", "ZEMTJ002", "ZEMTJ101", "ZEMTH001", "ZEMTH002"});
      EXPECT_TRUE(faults.has_value()) << sql.substr(0, 60);
    }
  });
}

}  // namespace
