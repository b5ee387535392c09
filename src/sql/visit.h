// Walks every expression of a tree, subqueries included: those in expressions, derived
// tables, CTEs, set operations, join conditions, window definitions, ...
//
//   struct Comparisons : sql::ExprVisitor {
//     bool enter(const sql::Expr& expr) override { ...; return true; }
//   };
//
// The walk recurses into nested nodes (parse.h bounds their depth for the calling
// thread's stack) and loops along chains of binary operators and of set operations,
// which may be thousands of terms long; a visitor gets the stack budget that parse.h
// states per level.
#pragma once

#include "sql/ast.h"

namespace sql {

class ExprVisitor {
 public:
  virtual ~ExprVisitor() = default;
  // Every expression, before its children (pre-order); false skips the children.
  virtual bool enter(const Expr& expr) = 0;
  virtual void leave(const Expr& expr) { (void)expr; }
  // Every query met on the way, the walked one included; false skips it.
  virtual bool enter_query(const Query& query) {
    (void)query;
    return true;
  }
  virtual void leave_query(const Query& query) { (void)query; }
};

void walk(const Expr& expr, ExprVisitor& visitor);
void walk(const Query& query, ExprVisitor& visitor);
void walk(const SetExpr& body, ExprVisitor& visitor);
void walk(const TableFactor& relation, ExprVisitor& visitor);

}  // namespace sql
