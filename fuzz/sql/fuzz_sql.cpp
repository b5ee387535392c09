// libFuzzer target: any text either fails to parse with an error, or parses into trees
// that render, walk within the depth bound, and render to the same text after a
// second parse.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sql/parse.h"
#include "sql/render.h"
#include "sql/visit.h"

namespace {

// Deepest nesting of expressions and queries the walk meets; a chain of binary
// operators (a AND b AND ...) counts as one level, as the walk takes it in a loop.
class DepthProbe : public sql::ExprVisitor {
 public:
  bool enter(const sql::Expr& expr) override {
    bool link = expr.kind == sql::ExprKind::Binary && !lefts_.empty() && lefts_.back() == &expr;
    const auto* binary = sql::as<sql::Binary>(&expr);
    lefts_.push_back(binary ? binary->left : nullptr);
    counted_.push_back(!link);
    return link || push();
  }
  void leave(const sql::Expr&) override {
    lefts_.pop_back();
    if (counted_.back()) --depth_;
    counted_.pop_back();
  }
  bool enter_query(const sql::Query&) override {
    lefts_.push_back(nullptr);
    return push();
  }
  void leave_query(const sql::Query&) override {
    lefts_.pop_back();
    --depth_;
  }
  int deepest() const { return deepest_; }

 private:
  bool push() {
    ++depth_;
    if (depth_ > deepest_) deepest_ = depth_;
    return true;
  }
  int depth_ = 0;
  int deepest_ = 0;
  std::vector<const sql::Expr*> lefts_;
  std::vector<bool> counted_;
};

[[noreturn]] void crash(const char* what, std::string_view a, std::string_view b) {
  std::fprintf(stderr, "%s\n--- first\n%.*s\n--- second\n%.*s\n", what, static_cast<int>(a.size()),
               a.data(), static_cast<int>(b.size()), b.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = sql::parse(text);
  if (!parsed) {
    if (parsed.error().message.empty()) crash("empty error", text, "");
    return 0;
  }
  for (const sql::Statement& statement : parsed->statements()) {
    if (statement.kind != sql::StatementKind::Query) continue;
    DepthProbe probe;
    sql::walk(*statement.query, probe);
    if (probe.deepest() > sql::kMaxDepth) crash("tree deeper than the bound", text, "");
  }
  std::string once = sql::render_queries(*parsed);
  auto reparsed = sql::parse(once);
  if (!reparsed) crash(("rendered text does not parse: " + reparsed.error().text()).c_str(), text, once);
  std::string twice = sql::render_queries(*reparsed);
  if (twice != once) crash("render is not a fixpoint", once, twice);
  return 0;
}
