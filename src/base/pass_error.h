// Passing the error of a std::expected on to the caller, written once:
//
//   RETURN_IF_ERROR(reader.begin_object());
//   ASSIGN_OR_RETURN(auto tokens, tokenize(text, options));
//   ASSIGN_OR_RETURN(config.paths, compile(patterns), &glob::SetError::text);
//
// The expression is evaluated once. Its error is moved into the returned
// std::unexpected when the expression is a temporary, and copied when it names an
// object that outlives the return (a reference to a cached result). An optional last
// argument is a callable applied to the error first, for a caller whose error type
// differs (a typed error turned into text, a message wrapped around it). Code that
// does more on failure than return the error writes its own `if`.
//
// Both are statements and expand to more than one; write them in a braced block. An
// expression with a comma outside parentheses needs parentheses of its own. A lambda
// that uses them needs a declared return type.
#pragma once

#include <expected>
#include <functional>
#include <utility>

namespace base::detail {

template <class Result>
constexpr auto unexpected_error(Result&& result) {
  return std::unexpected(std::forward<Result>(result).error());
}

template <class Result, class Transform>
constexpr auto unexpected_error(Result&& result, Transform&& transform) {
  return std::unexpected(
      std::invoke(std::forward<Transform>(transform), std::forward<Result>(result).error()));
}

}  // namespace base::detail

#define BASE_PASS_ERROR_CONCAT_(a, b) a##b
#define BASE_PASS_ERROR_CONCAT(a, b) BASE_PASS_ERROR_CONCAT_(a, b)
#define BASE_PASS_ERROR_NAME BASE_PASS_ERROR_CONCAT(pass_error_result_, __COUNTER__)

// RETURN_IF_ERROR(expression [, transform]): returns the error of `expression`, if it has
// one, from the enclosing function.
#define RETURN_IF_ERROR(...) BASE_RETURN_IF_ERROR_(BASE_PASS_ERROR_NAME, __VA_ARGS__)
#define BASE_RETURN_IF_ERROR_(result, expression, ...)                               \
  do {                                                                               \
    if (auto&& result = expression; !result) [[unlikely]] {                          \
      return ::base::detail::unexpected_error(                                       \
          std::forward<decltype(result)>(result) __VA_OPT__(, ) __VA_ARGS__);        \
    }                                                                                \
  } while (false)

// ASSIGN_OR_RETURN(target, expression [, transform]): returns the error of `expression`,
// if it has one, from the enclosing function; otherwise assigns its value to `target`,
// which is a declaration (`auto tokens`) or an existing object.
#define ASSIGN_OR_RETURN(target, ...) \
  BASE_ASSIGN_OR_RETURN_(BASE_PASS_ERROR_NAME, target, __VA_ARGS__)
#define BASE_ASSIGN_OR_RETURN_(result, target, expression, ...)                   \
  auto&& result = expression;                                                     \
  if (!result) [[unlikely]] {                                                     \
    return ::base::detail::unexpected_error(                                      \
        std::forward<decltype(result)>(result) __VA_OPT__(, ) __VA_ARGS__);       \
  }                                                                               \
  target = *std::forward<decltype(result)>(result)
