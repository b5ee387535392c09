// The tree that rules read: statements, WITH, set operations, SELECT items, FROM items,
// joins, expression shapes and node positions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sql/parse.h"
#include "sql/render.h"

namespace {

using sql::as;

// Keeps the text alive as long as the trees that view it.
struct Parsed {
  // Declared before result, so it is built first and destroyed last; the views held by result
  // outlive nothing they point into while a Parsed is alive.
  std::string text;
  sql::ParseResult result;
};

// Parses text and, on failure, records a non-fatal failure with the error message and still
// returns, so the test goes on and the helpers below report their own failures instead of
// dereferencing a missing result.
Parsed parse_ok(std::string text) {
  auto parsed = sql::parse(text);
  if (!parsed) {
    ADD_FAILURE() << text << ": " << parsed.error().text();
    return Parsed{text, sql::ParseResult(nullptr, {})};
  }
  return Parsed{std::move(text), std::move(*parsed)};
}

// Returns the single statement's query, or a static empty Query after a failure, so callers always
// get a valid reference; text with zero or several statements, or one statement without a query
// (such as an INSERT), fails here.
const sql::Query& only_query(const Parsed& parsed) {
  static const sql::Query empty;
  auto statements = parsed.result.statements();
  if (statements.size() != 1 || !statements[0].query) {
    ADD_FAILURE() << parsed.text << ": expected one query";
    return empty;
  }
  return *statements[0].query;
}

// Narrows the query body to a plain Select; as<> yields null for other bodies such as a set
// operation or a parenthesised query, which fails here and falls back to a static empty Select so
// field reads stay valid.
const sql::Select& root_select(const Parsed& parsed) {
  static const sql::Select empty{};
  const auto* select = as<sql::Select>(only_query(parsed).body);
  if (!select) {
    ADD_FAILURE() << parsed.text << ": expected a plain SELECT";
    return empty;
  }
  return *select;
}

TEST(SqlParse, SplitsStatementsAndRecognisesOthers) {
  struct Case {
    std::string_view text;
    std::vector<sql::StatementKind> kinds;
  };
  using K = sql::StatementKind;
  // Empty text, bare semicolons and comments give no statements; a semicolon inside a string or
  // inside parentheses does not end a statement; and a WITH clause followed by an INSERT is still
  // Other, as the statement's own verb decides its kind.
  const Case cases[] = {
      {"", {}},
      {" ;; ; ", {}},
      {"-- only a comment", {}},
      {"select 1;", {K::Query}},
      {"select 1; select 2", {K::Query, K::Query}},
      {"values (1)", {K::Query}},
      {"(select 1) union select 2", {K::Query}},
      {"with a as (select 1) select * from a", {K::Query}},
      {"insert into t values (1, ';')", {K::Other}},
      {"create table t as (select 1; ); select 1", {K::Other, K::Query}},
      {"with a as (select 1) insert into t select * from a", {K::Other}},
      {"update t set a = 1; delete from t; merge into t using u on 1 = 1 when matched then delete",
       {K::Other, K::Other, K::Other}},
  };
  for (const Case& c : cases) {
    auto parsed = sql::parse(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error().text();
    std::vector<K> kinds;
    for (const auto& statement : parsed->statements()) kinds.push_back(statement.kind);
    EXPECT_EQ(kinds, c.kinds) << c.text;
  }
  auto parsed = sql::parse("  select 1 ;\n  insert into t values (1)");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->statements()[0].text, "select 1");
  EXPECT_EQ(parsed->statements()[1].text, "insert into t values (1)");
  EXPECT_EQ(parsed->statements()[1].position, (sql::Position{2, 3}));
}

TEST(SqlParse, WithClauseKeepsNamesQuotesPositionsAndOptions) {
  // Three CTEs cover a double-quoted name with a column list, a backtick name holding its own
  // WITH, and a plain name, each with a different materialization option.
  auto parsed = parse_ok(
      "WITH RECURSIVE\n  \"Src\" (a, b) AS MATERIALIZED (SELECT 1, 2),\n  `t2` AS NOT MATERIALIZED "
      "(WITH inner_cte AS (SELECT 1) SELECT * FROM inner_cte),\n  plain AS (SELECT 3)\nSELECT * FROM plain");
  const sql::Query& query = only_query(parsed);
  ASSERT_NE(query.with, nullptr);
  EXPECT_TRUE(query.with->recursive);
  ASSERT_EQ(query.with->ctes.size(), 3u);
  const sql::Cte& first = *query.with->ctes[0];
  EXPECT_EQ(first.name.value, "Src");
  EXPECT_EQ(first.name.quote, sql::QuoteStyle::Double);
  EXPECT_EQ(first.name.position, (sql::Position{2, 3}));
  ASSERT_EQ(first.columns.size(), 2u);
  EXPECT_EQ(first.columns[1].value, "b");
  EXPECT_EQ(first.materialization, sql::Materialization::Materialized);
  const sql::Cte& second = *query.with->ctes[1];
  EXPECT_EQ(second.name.value, "t2");
  EXPECT_EQ(second.name.quote, sql::QuoteStyle::Backtick);
  EXPECT_EQ(second.materialization, sql::Materialization::NotMaterialized);
  ASSERT_NE(second.query->with, nullptr);
  EXPECT_EQ(second.query->with->ctes[0]->name.value, "inner_cte");
  const sql::Cte& third = *query.with->ctes[2];
  EXPECT_EQ(third.name.quote, sql::QuoteStyle::None);
  EXPECT_EQ(third.materialization, sql::Materialization::Default);
  EXPECT_EQ(third.name.position, (sql::Position{4, 3}));
}

// INTERSECT binds tighter than UNION and EXCEPT, which group from the left, so the text reads as
// ((1 UNION ALL (2 INTERSECT 3)) EXCEPT BY NAME (4)).
TEST(SqlParse, SetOperationsBindIntersectTighterAndKeepQuantifiers) {
  auto parsed = parse_ok("select 1 union all select 2 intersect select 3 except by name (select 4)");
  const auto* outer = as<sql::SetOperation>(only_query(parsed).body);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->op, sql::SetOperator::Except);
  EXPECT_EQ(outer->quantifier, sql::SetQuantifier::ByName);
  EXPECT_NE(as<sql::ParenthesizedQuery>(outer->right), nullptr);
  const auto* unioned = as<sql::SetOperation>(outer->left);
  ASSERT_NE(unioned, nullptr);
  EXPECT_EQ(unioned->op, sql::SetOperator::Union);
  EXPECT_EQ(unioned->quantifier, sql::SetQuantifier::All);
  EXPECT_NE(as<sql::Select>(unioned->left), nullptr);
  const auto* intersected = as<sql::SetOperation>(unioned->right);
  ASSERT_NE(intersected, nullptr);
  EXPECT_EQ(intersected->op, sql::SetOperator::Intersect);
  // With neither ALL, DISTINCT nor BY NAME written, the quantifier is None.
  EXPECT_EQ(intersected->quantifier, sql::SetQuantifier::None);

  struct Case {
    std::string_view text;
    sql::SetQuantifier quantifier;
  };
  const Case quantifiers[] = {
      {"select 1 union distinct select 2", sql::SetQuantifier::Distinct},
      {"select 1 union all by name select 2", sql::SetQuantifier::AllByName},
      {"select 1 union distinct by name select 2", sql::SetQuantifier::DistinctByName},
  };
  for (const Case& c : quantifiers) {
    auto each = parse_ok(std::string(c.text));
    const auto* operation = as<sql::SetOperation>(only_query(each).body);
    ASSERT_NE(operation, nullptr) << c.text;
    EXPECT_EQ(operation->quantifier, c.quantifier) << c.text;
  }
}

TEST(SqlParse, SelectItemsRecordStarsAliasesAndPositions) {
  auto parsed = parse_ok("SELECT *, t.*,\n  a AS x, b y, \"s\".\"T\".* EXCLUDE (c)\nFROM t");
  const sql::Select& select = root_select(parsed);
  EXPECT_EQ(select.position, (sql::Position{1, 1}));
  ASSERT_EQ(select.items.size(), 5u);
  EXPECT_EQ(select.items[0]->kind, sql::SelectItemKind::Wildcard);
  EXPECT_EQ(select.items[0]->star, (sql::Position{1, 8}));
  EXPECT_EQ(select.items[1]->kind, sql::SelectItemKind::QualifiedWildcard);
  EXPECT_EQ(select.items[1]->star, (sql::Position{1, 13}));
  EXPECT_EQ(select.items[1]->qualifier.parts[0].value, "t");
  EXPECT_EQ(select.items[2]->alias->value, "x");
  EXPECT_EQ(select.items[3]->alias->value, "y");
  // An item's position is that of its first token, the expression, not of its alias.
  EXPECT_EQ(select.items[3]->position, (sql::Position{2, 11}));
  const sql::SelectItem& qualified = *select.items[4];
  EXPECT_EQ(qualified.kind, sql::SelectItemKind::QualifiedWildcard);
  EXPECT_EQ(qualified.qualifier.parts.size(), 2u);
  EXPECT_EQ(qualified.qualifier.parts[1].quote, sql::QuoteStyle::Double);
  EXPECT_EQ(qualified.star, (sql::Position{2, 24}));
  ASSERT_EQ(qualified.modifiers.size(), 1u);
  EXPECT_EQ(qualified.modifiers[0]->modifier, sql::StarModifierKind::Exclude);
}

TEST(SqlParse, NamedTablesTellArgumentListsFromPlainNames) {
  // "select * from " is 14 columns, so __ref starts at 15; on the way to the dotted name, raw
  // fills 42 to 44 and the quoted "Sch" opens at 46.
  auto parsed = parse_ok("select * from __ref('orders'), orders o, raw.\"Sch\".events, f(), lateral g(x => 1)");
  const sql::Select& select = root_select(parsed);
  ASSERT_EQ(select.from.size(), 5u);
  const auto* call = as<sql::Table>(select.from[0]->relation);
  ASSERT_NE(call, nullptr);
  // has_args tells a call from a plain name: f() sets it with an empty argument list, while orders
  // sets neither.
  EXPECT_TRUE(call->has_args);
  ASSERT_EQ(call->args.size(), 1u);
  EXPECT_EQ(sql::render(call->name), "__ref");
  EXPECT_EQ(sql::render(*call->args[0]->value), "'orders'");
  EXPECT_EQ(call->position, (sql::Position{1, 15}));
  const auto* plain = as<sql::Table>(select.from[1]->relation);
  EXPECT_FALSE(plain->has_args);
  EXPECT_EQ(plain->alias->name.value, "o");
  const auto* dotted = as<sql::Table>(select.from[2]->relation);
  ASSERT_EQ(dotted->name.parts.size(), 3u);
  EXPECT_EQ(sql::render(dotted->name), "raw.\"Sch\".events");
  EXPECT_EQ(dotted->name.parts[1].position, (sql::Position{1, 46}));
  const auto* empty_call = as<sql::Table>(select.from[3]->relation);
  EXPECT_TRUE(empty_call->has_args);
  EXPECT_TRUE(empty_call->args.empty());
  const auto* lateral = as<sql::Table>(select.from[4]->relation);
  EXPECT_TRUE(lateral->lateral);
  EXPECT_EQ(lateral->args[0]->name->value, "x");
}

// Every case is appended to "select * from a ", 16 columns long, so each join's position is its
// first word at column 17, including words such as NATURAL, ASOF, ANY or CROSS that come before
// JOIN or APPLY.
TEST(SqlParse, JoinsKeepOperatorAndConstraint) {
  using K = sql::JoinKind;
  using S = sql::JoinStrictness;
  using C = sql::JoinConstraint;
  struct Case {
    std::string_view join;
    K kind;
    bool outer;
    S strictness;
    C constraint;
  };
  const Case cases[] = {
      {"join b on true", K::Plain, false, S::None, C::On},
      {"inner join b using (id)", K::Inner, false, S::None, C::Using},
      {"left join b", K::Left, false, S::None, C::None},
      {"left outer join b on x", K::Left, true, S::None, C::On},
      {"right join b on x", K::Right, false, S::None, C::On},
      {"right outer join b on x", K::Right, true, S::None, C::On},
      {"full join b on x", K::Full, false, S::None, C::On},
      {"full outer join b on x", K::Full, true, S::None, C::On},
      {"cross join b", K::Cross, false, S::None, C::None},
      {"natural join b", K::Plain, false, S::None, C::Natural},
      {"natural left join b", K::Left, false, S::None, C::Natural},
      {"semi join b on x", K::Plain, false, S::Semi, C::On},
      {"anti join b on x", K::Plain, false, S::Anti, C::On},
      {"left semi join b on x", K::Left, false, S::Semi, C::On},
      {"right semi join b on x", K::Right, false, S::Semi, C::On},
      {"left anti join b on x", K::Left, false, S::Anti, C::On},
      {"right anti join b on x", K::Right, false, S::Anti, C::On},
      {"asof join b on x", K::Plain, false, S::None, C::On},
      {"asof left join b on x", K::Left, false, S::None, C::On},
      {"left asof outer join b on x", K::Left, true, S::None, C::On},
      {"asof semi join b on x", K::Plain, false, S::Semi, C::On},
      {"any full outer join b using x", K::Full, true, S::Any, C::Using},
      {"positional join b", K::Positional, false, S::None, C::None},
      {"paste join b", K::Paste, false, S::None, C::None},
      {"straight_join b", K::Straight, false, S::None, C::None},
      {"cross apply f(a.x)", K::CrossApply, false, S::None, C::None},
      {"outer apply f(a.x)", K::OuterApply, false, S::None, C::None},
  };
  for (const Case& c : cases) {
    auto parsed = parse_ok("select * from a " + std::string(c.join));
    const sql::Select& select = root_select(parsed);
    ASSERT_EQ(select.from.size(), 1u) << c.join;
    ASSERT_EQ(select.from[0]->joins.size(), 1u) << c.join;
    const sql::Join& join = *select.from[0]->joins[0];
    EXPECT_EQ(join.kind, c.kind) << c.join;
    EXPECT_EQ(join.outer, c.outer) << c.join;
    EXPECT_EQ(join.strictness, c.strictness) << c.join;
    // The asof flag is checked against the case text rather than a Case field: it is set exactly
    // when the word asof appears, wherever it stands, as in "left asof outer join".
    EXPECT_EQ(join.asof, c.join.find("asof") != std::string_view::npos) << c.join;
    EXPECT_EQ(join.constraint, c.constraint) << c.join;
    EXPECT_EQ(join.position, (sql::Position{1, 17})) << c.join;
  }
  // The USING list keeps each column's quote style, so "Y" is stored as double-quoted.
  auto using_join = parse_ok("select * from a join b using (x, \"Y\")");
  const sql::Join& join = *root_select(using_join).from[0]->joins[0];
  ASSERT_EQ(join.using_columns.size(), 2u);
  EXPECT_EQ(join.using_columns[1].quote, sql::QuoteStyle::Double);
}

// group_by is null when no GROUP BY is written; ALL sets its flag with no items, while a list
// keeps each item, with ROLLUP stored as a Grouping node.
TEST(SqlParse, GroupByTellsAllFromExpressions) {
  auto all = parse_ok("select a from t group by all");
  ASSERT_NE(root_select(all).group_by, nullptr);
  EXPECT_TRUE(root_select(all).group_by->all);
  auto listed = parse_ok("select a from t group by a, rollup (b)");
  ASSERT_NE(root_select(listed).group_by, nullptr);
  EXPECT_FALSE(root_select(listed).group_by->all);
  ASSERT_EQ(root_select(listed).group_by->items.size(), 2u);
  EXPECT_NE(as<sql::Grouping>(root_select(listed).group_by->items[1]), nullptr);
  auto none = parse_ok("select a from t");
  EXPECT_EQ(root_select(none).group_by, nullptr);
}

// The shape of an expression, written back with every binary operation and its
// operands in brackets.
std::string shape(const sql::Expr* expr) {
  // Each Binary node is wrapped in brackets, with its operator spelled by binary_op_text, so
  // grouping shows as nesting: "a - b - c" gives "[[a - b] - c]".
  if (const auto* binary = as<sql::Binary>(expr)) {
    return "[" + shape(binary->left) + " " + std::string(sql::binary_op_text(binary->op)) + " " +
           shape(binary->right) + "]";
  }
  // Any unary operator other than NOT is written as a minus sign, which is enough for the cases
  // below.
  if (const auto* unary = as<sql::Unary>(expr)) {
    return std::string(unary->op == sql::UnaryOp::Not ? "NOT " : "-") + shape(unary->operand);
  }
  // Nodes that are neither Binary nor Unary are rendered whole, so IS NULL, BETWEEN, LIKE, casts
  // and parenthesised expressions appear without brackets; "[a BETWEEN 1 AND 2 AND b]" shows the
  // BETWEEN taking its own AND before the outer one.
  return sql::render(*expr);
}

TEST(SqlParse, OperatorsBindWithTheUsualPrecedence) {
  struct Case {
    std::string_view expr;
    std::string_view shape;
  };
  // A case without brackets, such as "a + b is null", means the top node is not a Binary; "[-a *
  // b]" means the minus binds to a alone, tighter than the product.
  const Case cases[] = {
      {"a or b and c", "[a OR [b AND c]]"},
      {"not a = b and c", "[NOT [a = b] AND c]"},
      {"a = 1 + 2 * 3", "[a = [1 + [2 * 3]]]"},
      {"a - b - c", "[[a - b] - c]"},
      {"a || b = c", "[[a || b] = c]"},
      {"-a * b", "[-a * b]"},
      {"a + b is null", "a + b IS NULL"},
      {"a between 1 and 2 and b", "[a BETWEEN 1 AND 2 AND b]"},
      {"a like 'x' or b", "[a LIKE 'x' OR b]"},
      {"x::int + 1", "[x::int + 1]"},
      {"(a or b) and c", "[(a OR b) AND c]"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_ok("select " + std::string(c.expr));
    const sql::Select& select = root_select(parsed);
    ASSERT_EQ(select.items.size(), 1u) << c.expr;
    EXPECT_EQ(shape(select.items[0]->expr), c.shape) << c.expr;
  }
}

TEST(SqlParse, LiteralsKeepKindAndText) {
  // Each literal kind appears once: a number, a doubled quote, an escape string, a dollar string,
  // a boolean, null and a typed date.
  auto parsed = parse_ok("select 1.50, 'a''b', e'c', $$d$$, true, null, date '2024-01-01'");
  const sql::Select& select = root_select(parsed);
  ASSERT_EQ(select.items.size(), 7u);
  const auto* number = as<sql::Literal>(select.items[0]->expr);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->value.kind, sql::LiteralKind::Number);
  EXPECT_EQ(number->value.text, "1.50");
  const auto* single = as<sql::Literal>(select.items[1]->expr);
  EXPECT_EQ(single->value.kind, sql::LiteralKind::String);
  EXPECT_EQ(single->value.string_kind, sql::StringKind::Single);
  // A string literal's text is its body without the outer quotes; the doubled quote inside stays
  // as written.
  EXPECT_EQ(single->value.text, "a''b");
  EXPECT_EQ(as<sql::Literal>(select.items[2]->expr)->value.string_kind, sql::StringKind::Escaped);
  EXPECT_EQ(as<sql::Literal>(select.items[3]->expr)->value.string_kind, sql::StringKind::Dollar);
  const auto* boolean = as<sql::Literal>(select.items[4]->expr);
  EXPECT_EQ(boolean->value.kind, sql::LiteralKind::Boolean);
  EXPECT_TRUE(boolean->value.boolean);
  EXPECT_EQ(as<sql::Literal>(select.items[5]->expr)->value.kind, sql::LiteralKind::Null);
  // A type name followed by a string parses as a TypedString rather than a Literal.
  EXPECT_NE(as<sql::TypedString>(select.items[6]->expr), nullptr);
}

TEST(SqlParse, ExpressionPositionsAreTheirFirstToken) {
  auto parsed = parse_ok("select\n\tx.y + f(1),\n\t(a) = b,\n\tcase when c then 1 end\nfrom t where \"ä\" = 'ö' and z");
  const sql::Select& select = root_select(parsed);
  EXPECT_EQ(select.items[0]->expr->position, (sql::Position{2, 2}));
  const auto* sum = as<sql::Binary>(select.items[0]->expr);
  EXPECT_EQ(sum->right->position, (sql::Position{2, 8}));
  // A parenthesised operand puts its expression's position on the opening parenthesis.
  EXPECT_EQ(select.items[1]->expr->position, (sql::Position{3, 2}));
  EXPECT_EQ(select.items[2]->expr->position, (sql::Position{4, 2}));
  const auto* where = as<sql::Binary>(select.where);
  ASSERT_NE(where, nullptr);
  // A binary node takes the position of its left operand's first token, not of its operator.
  EXPECT_EQ(where->position, (sql::Position{5, 14}));
  const auto* comparison = as<sql::Binary>(where->left);
  EXPECT_EQ(comparison->right->position, (sql::Position{5, 20}));
  EXPECT_EQ(where->right->position, (sql::Position{5, 28}));
}

}  // namespace
