/*
 * Checks the two constant evaluators of the rules model: static_boolean, which returns a
 * three-valued Truth, and static_value, which returns an optional StaticValue. Each case text is
 * parsed as `SELECT <expression>` through ParsedExpr, and the expression of the first select item
 * goes to the evaluator. A mismatch prints the case text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "parsed_query.h"
#include "rilo/rules/model/query_facts.h"
#include "rilo/rules/model/static_values.h"

namespace {

using rilo::StaticValue;
using rilo::Truth;
using rules_test::ParsedQuery;

// The expression of `SELECT <expression>`.
class ParsedExpr {
 public:
  // Prefixing SELECT makes the expression a whole statement the parser accepts, and the parse is
  // held in parsed_.
  explicit ParsedExpr(std::string_view expression)
      : parsed_("SELECT " + std::string(expression)) {}

  // The returned reference points into parsed_, so it stays valid only while this ParsedExpr
  // lives.
  const sql::Expr& expr() const { return *rilo::root_select(parsed_.root())->items.front()->expr; }

 private:
  ParsedQuery parsed_;
};

// The cases fix the rules. Anything other than boolean literals, NOT, IS TRUE and IS FALSE with
// their NOT forms, AND, OR, and comparisons of plain number or boolean literals is Unknown. "1 =
// 01" is True and "1.0 = 1" is Unknown. 170141183460469231731687303715884105727 still compares,
// but one more makes its comparison Unknown. Two equal 41-digit texts still compare True.
TEST(StaticBoolean, ThreeValuedOverLiteralsLogicAndComparisons) {
  struct Case {
    std::string_view expression;
    Truth truth;
  };
  constexpr Truth T = Truth::True;
  constexpr Truth F = Truth::False;
  constexpr Truth U = Truth::Unknown;
  const Case cases[] = {
      {"TRUE", T},
      {"false", F},
      {"((TRUE))", T},
      {"NULL", U},
      {"1", U},
      {"x", U},
      // Negations; unknown stays unknown.
      {"NOT TRUE", F},
      {"NOT NOT TRUE", T},
      {"NOT x", U},
      {"TRUE IS TRUE", T},
      {"FALSE IS TRUE", F},
      {"FALSE IS NOT FALSE", F},
      {"TRUE IS NOT FALSE", T},
      {"FALSE IS FALSE", T},
      {"TRUE IS NOT TRUE", F},
      {"x IS TRUE", U},
      {"TRUE IS NULL", U},
      {"TRUE IS NOT NULL", U},
      // AND and OR decide with one known side when that side settles it.
      {"TRUE OR x = y", T},
      {"x = y OR TRUE", T},
      {"FALSE AND x = y", F},
      {"x = y AND FALSE", F},
      {"TRUE AND x = y", U},
      {"FALSE OR x = y", U},
      {"TRUE AND 1 = 1", T},
      {"FALSE OR 1 = 2", F},
      // Numbers: equal texts, else 128-bit integers.
      {"1 = 1", T},
      {"1 = 01", T},
      {"1 = 2", F},
      {"1 <> 2", T},
      {"1 != 1", F},
      {"1 == 1", T},
      {"1 < 2", T},
      {"2 > 10", F},
      {"3 <= 3", T},
      {"-3 >= 3", F},
      {"-(3) < 3", T},
      {"(-3) < 3", T},
      {"-0 = 0", T},
      {"1.5 = 1.5", T},
      {"1.5 <= 1.5", T},
      {"1.5 < 1.5", F},
      {"1.0 = 1", U},
      {"1e3 = 1000", U},
      {"0x10 = 16", U},
      {"170141183460469231731687303715884105727 > 1", T},
      {"-170141183460469231731687303715884105728 < 0", T},
      {"170141183460469231731687303715884105728 > 1", U},
      {"-170141183460469231731687303715884105729 < 0", U},
      {"99999999999999999999999999999999999999999 = 99999999999999999999999999999999999999999",
       T},
      // Booleans compare for equality only; booleans and numbers do not compare.
      {"TRUE = TRUE", T},
      {"TRUE <> FALSE", T},
      {"TRUE = FALSE", F},
      {"TRUE > FALSE", U},
      {"TRUE = 1", U},
      {"1 = x", U},
      {"'a' = 'a'", U},
      {"NULL = NULL", U},
      {"1 <=> 1", U},
      {"1 + 0 = 1", U},
      {"+1 = 1", U},
      {"1 IN (1)", U},
      {"1 BETWEEN 0 AND 2", U},
  };
  for (const Case& c : cases) {
    const ParsedExpr parsed(c.expression);
    // A fresh ParsedExpr per case keeps each tree alive for exactly its own check.
    EXPECT_EQ(rilo::static_boolean(parsed.expr()), c.truth) << c.expression;
  }
}

// Numbers keep their written text: parentheses are dropped and each negation prepends a minus, so
// "-(5)" gives "-5" and "- -5" gives "--5". A plus sign, a minus on a boolean, strings, NULL and
// names give nullopt.
TEST(StaticValue, NumbersAsWrittenNegationsAndBooleans) {
  struct Case {
    std::string_view expression;
    std::optional<StaticValue> value;
  };
  const Case cases[] = {
      {"42", StaticValue{std::string("42")}},
      {"(1.50)", StaticValue{std::string("1.50")}},
      {"-5", StaticValue{std::string("-5")}},
      {"-(5)", StaticValue{std::string("-5")}},
      {"- -5", StaticValue{std::string("--5")}},
      {"TRUE", StaticValue{true}},
      {"(FALSE)", StaticValue{false}},
      {"-TRUE", std::nullopt},
      {"+5", std::nullopt},
      {"'5'", std::nullopt},
      {"NULL", std::nullopt},
      {"x", std::nullopt},
  };
  for (const Case& c : cases) {
    const ParsedExpr parsed(c.expression);
    EXPECT_EQ(rilo::static_value(parsed.expr()), c.value) << c.expression;
  }
}

}  // namespace
