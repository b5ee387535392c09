/*
 * Tests for ASSIGN_OR_RETURN and RETURN_IF_ERROR over std::expected. Small helpers return either a
 * value or an error, and wrapper functions pass that result on through the macros; each TEST
 * checks both outcomes. The error type is a unique_ptr, so the wrappers compile only if the macros
 * move a temporary result's error. Other cases check that results reached through references keep
 * their error, that the wrapped expression runs once, that an optional extra argument reshapes the
 * error, and that RETURN_IF_ERROR parses as one statement.
 */
#include <gtest/gtest.h>

#include <deque>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "base/pass_error.h"

namespace {

// An error that cannot be copied: passing it on compiles only if it is moved.
using OwnedError = std::unique_ptr<std::string>;

std::expected<int, OwnedError> number_or_error(bool ok) {
  if (ok) return 7;
  return std::unexpected(std::make_unique<std::string>("no number"));
}

std::expected<void, OwnedError> check(bool ok) {
  if (ok) return {};
  return std::unexpected(std::make_unique<std::string>("check failed"));
}

std::expected<std::unique_ptr<int>, OwnedError> owned_number(bool ok) {
  if (ok) return std::make_unique<int>(3);
  return std::unexpected(std::make_unique<std::string>("no owned number"));
}

// On success value is bound to 7 and 14 is returned; on failure the macro returns before the
// multiplication, so the caller gets the "no number" error itself.
std::expected<int, OwnedError> doubled(bool ok) {
  ASSIGN_OR_RETURN(const int value, number_or_error(ok));
  return 2 * value;
}

std::expected<int, OwnedError> checked_then_nine(bool ok) {
  RETURN_IF_ERROR(check(ok));
  return 9;
}

std::expected<int, OwnedError> owned_plus_one(bool ok) {
  // The value is move-only too, so the success path must also move it out of the result: 3 becomes
  // 4.
  ASSIGN_OR_RETURN(std::unique_ptr<int> owned, owned_number(ok));
  return *owned + 1;
}

std::expected<int, OwnedError> assigned_to_existing(bool ok) {
  int value = -1;
  // The macro also assigns into an existing variable; on failure -1 stays in value but is never
  // returned.
  ASSIGN_OR_RETURN(value, number_or_error(ok));
  return value;
}

TEST(PassError, ValuesGoOnAndMoveOnlyErrorsAreReturned) {
  EXPECT_EQ(doubled(true), 14);
  EXPECT_EQ(checked_then_nine(true), 9);
  EXPECT_EQ(owned_plus_one(true), 4);
  EXPECT_EQ(assigned_to_existing(true), 7);

  // Each failing call runs once while the array is built, and the struct holds its result by
  // value, so the move-only error lives until the loop reads it.
  const struct {
    std::expected<int, OwnedError> result;
    std::string error;
  } failures[] = {
      {doubled(false), "no number"},
      {checked_then_nine(false), "check failed"},
      {owned_plus_one(false), "no owned number"},
      {assigned_to_existing(false), "no number"},
  };
  for (const auto& failure : failures) {
    ASSERT_FALSE(failure.result.has_value()) << failure.error;
    // The error is a unique_ptr, so it is dereferenced to compare its text.
    EXPECT_EQ(*failure.result.error(), failure.error);
  }
}

// A result that lives on after the call (a cached one) keeps its error: it is copied,
// never moved out.
std::expected<int, std::string> through_reference(const std::expected<int, std::string>& cached) {
  RETURN_IF_ERROR(cached);
  return *cached;
}

std::expected<int, std::string> through_mutable_reference(std::expected<int, std::string>& cached) {
  ASSIGN_OR_RETURN(const int value, cached);
  return value;
}

TEST(PassError, ResultsThatOutliveTheCallKeepTheirError) {
  const std::expected<int, std::string> cached = std::unexpected("a long cached error text");
  EXPECT_EQ(through_reference(cached).error(), "a long cached error text");
  // The texts are long, so they are not kept inside the string object; a move would typically
  // leave the source empty, and this check would then fail.
  EXPECT_EQ(cached.error(), "a long cached error text");

  std::expected<int, std::string> held = std::unexpected("another long cached error text");
  EXPECT_EQ(through_mutable_reference(held).error(), "another long cached error text");
  EXPECT_EQ(held.error(), "another long cached error text");
  // Once held has a value, the same reference path returns 5.
  held = 5;
  EXPECT_EQ(through_mutable_reference(held), 5);
}

// The expression runs once, whatever the outcome.
std::expected<int, std::string> first_of(std::deque<std::expected<int, std::string>>& queue) {
  // The lambda pops the front each time it runs. If the macro evaluated it twice, one call would
  // drop two elements. Here the first call pops "first" and the second pops 2, leaving only 3.
  ASSIGN_OR_RETURN(const int value, [&] {
    auto front = std::move(queue.front());
    queue.pop_front();
    return front;
  }());
  return value;
}

TEST(PassError, TheExpressionIsEvaluatedOnce) {
  std::deque<std::expected<int, std::string>> queue = {std::unexpected("first"), 2, 3};
  EXPECT_EQ(first_of(queue).error(), "first");
  EXPECT_EQ(first_of(queue), 2);
  EXPECT_EQ(queue.size(), 1u);
}

struct TypedError {
  int code;
  std::string text() const { return "error " + std::to_string(code); }
};

std::expected<int, TypedError> typed(bool ok) {
  if (ok) return 1;
  return std::unexpected(TypedError{42});
}

std::expected<int, std::string> as_text(bool ok) {
  // The extra argument converts the TypedError into this function's std::string error: code 42
  // becomes "error 42".
  ASSIGN_OR_RETURN(const int value, typed(ok), &TypedError::text);
  return value;
}

std::expected<void, std::string> wrapped(bool ok) {
  // The transform takes the unique_ptr by value and builds the prefixed message from its text.
  RETURN_IF_ERROR(check(ok), [](OwnedError error) { return "while checking: " + *error; });
  return {};
}

TEST(PassError, TheTransformShapesTheReturnedError) {
  EXPECT_EQ(as_text(true), 1);
  EXPECT_EQ(as_text(false).error(), "error 42");
  EXPECT_TRUE(wrapped(true).has_value());
  EXPECT_EQ(wrapped(false).error(), "while checking: check failed");
}

// RETURN_IF_ERROR is one statement: an `else` after it belongs to the caller's `if`.
std::expected<std::string, OwnedError> branch(bool take_check, bool ok) {
  // The else binds to this if only because the macro expands to a single statement; with
  // take_check false it returns "other branch".
  if (take_check)
    RETURN_IF_ERROR(check(ok));
  else
    return std::string("other branch");
  return std::string("checked");
}

TEST(PassError, ReturnIfErrorIsOneStatement) {
  EXPECT_EQ(branch(true, true), "checked");
  EXPECT_EQ(*branch(true, false).error(), "check failed");
  EXPECT_EQ(branch(false, false), "other branch");
}

}  // namespace
