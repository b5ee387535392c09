// Rows of constructs for the breadth tests: each parses into one query, renders to a
// fixpoint (render, parse, render gives the same text), and the walk reaches the
// expressions inside the new nodes (every row that names `probe` must be walked to it).
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "sql/parse.h"
#include "sql/render.h"
#include "sql/visit.h"

namespace breadth {

struct Row {
  std::string_view text;
  std::string_view rendered;  // the standard form, "" when the row does not pin it
};

class Probe : public sql::ExprVisitor {
 public:
  bool enter(const sql::Expr& expr) override {
    if (const auto* identifier = sql::as<sql::Identifier>(&expr)) found_ |= identifier->ident.value == "probe";
    if (const auto* compound = sql::as<sql::CompoundIdentifier>(&expr)) {
      for (const sql::Ident& part : compound->parts) found_ |= part.value == "probe";
    }
    return true;
  }
  bool found() const { return found_; }

 private:
  bool found_ = false;
};

inline void check_rows(std::span<const Row> rows) {
  for (const Row& row : rows) {
    auto parsed = sql::parse(row.text);
    ASSERT_TRUE(parsed) << row.text << "\n" << parsed.error().text();
    ASSERT_EQ(parsed->statements().size(), 1u) << row.text;
    const sql::Statement& statement = parsed->statements()[0];
    ASSERT_EQ(statement.kind, sql::StatementKind::Query) << row.text;
    std::string once = sql::render(*statement.query);
    if (!row.rendered.empty()) {
      EXPECT_EQ(once, row.rendered) << row.text;
    }
    auto again = sql::parse(once);
    ASSERT_TRUE(again) << row.text << "\n" << once << "\n" << again.error().text();
    EXPECT_EQ(sql::render(*again->statements()[0].query), once) << row.text;
    if (row.text.find("probe") != std::string_view::npos) {
      Probe probe;
      sql::walk(*statement.query, probe);
      EXPECT_TRUE(probe.found()) << "the walk misses probe in: " << row.text;
    }
  }
}

}  // namespace breadth
