// One SQL text parsed for a test; the tree points into the text, so both live here.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <stdexcept>
#include <string>
#include <utility>

#include "sql/parse.h"

namespace rules_test {

class ParsedQuery {
 public:
  explicit ParsedQuery(std::string sql) : text_(std::move(sql)), result_(sql::parse(text_)) {
    if (!result_) throw std::invalid_argument(result_.error().text() + " in: " + text_);
    if (result_->statements().size() != 1 || result_->statements().front().query == nullptr) {
      throw std::invalid_argument("not one query: " + text_);
    }
  }
  ParsedQuery(const ParsedQuery&) = delete;
  ParsedQuery& operator=(const ParsedQuery&) = delete;

  const sql::Query& root() const { return *result_->statements().front().query; }
  // The text the tree points into.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::expected<sql::ParseResult, sql::ParseError> result_;
};

}  // namespace rules_test
