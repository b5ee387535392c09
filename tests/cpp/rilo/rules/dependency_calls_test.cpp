#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rilo/rules/model/dependency_calls.h"

namespace {

TEST(DependencyCalls, ScanTheTextForCallsInOrder) {
  struct Case {
    std::string_view text;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"SELECT * FROM __REF ( 'X' )", {"__ref ( 'x' )"}},
      {"SELECT * FROM __reference", {}},
      {"SELECT * FROM __ref('a'", {"__ref('a'"}},
      {"__SOURCE('Raw_Orders') JOIN __ref('b')", {"__source('raw_orders')", "__ref('b')"}},
      // The same call twice is kept twice.
      {"__ref('a') UNION __ref('a')", {"__ref('a')", "__ref('a')"}},
      // A third underscore before the keyword does not hide it.
      {"___ref('x')", {"__ref('x')"}},
      // Whitespace of any kind may stand between the keyword and its parenthesis.
      {"__ref\n\t ('x')", {"__ref\n\t ('x')"}},
      // A keyword not followed by `(` is no call; the scan goes on after it.
      {"__ref x, __sourced('y'), __ref", {}},
      {"__ref -- note\n('x')", {}},
      // The call ends at the first `)`, nested calls included.
      {"__ref('a', __ref('b')) x", {"__ref('a', __ref('b')"}},
      // Only ASCII letters are lower-cased.
      {"__REF('ÄB')", {"__ref('Äb')"}},
      // The scan is textual: string literals and comments count.
      {"SELECT '__ref(''x'')' -- __source('y')", {"__ref(''x'')", "__source('y')"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rilo::dependency_calls(c.text), c.calls) << c.text;
  }
}

TEST(DependencyCalls, AppendKeepsEarlierCalls) {
  std::vector<std::string> calls = {"__ref('first')"};
  rilo::append_dependency_calls("FROM __ref('second')", calls);
  EXPECT_EQ(calls, (std::vector<std::string>{"__ref('first')", "__ref('second')"}));
}

}  // namespace
