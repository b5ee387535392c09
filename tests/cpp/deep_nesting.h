// Deeply nested SQL on small thread stacks: texts built by repeating a part, the deepest
// nesting the parser still accepts, and work run on a thread with a stack of a chosen
// size, as when Python calls from a small thread.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "sql/parse.h"

namespace deep_nesting {

inline std::string repeat(std::string_view part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// The deepest depth at which `text(depth)` still parses, for a `limit` at which it no
// longer does (and 1, at which it does).
template <class Text>
size_t deepest_accepted(Text&& text, size_t limit) {
  size_t low = 1;
  size_t high = limit;
  while (low + 1 < high) {  // low parses; high does not
    const size_t middle = (low + high) / 2;
    (sql::parse(text(middle)) ? low : high) = middle;
  }
  return low;
}

namespace detail {

inline void run_thread(const pthread_attr_t& attributes, const std::function<void()>& work) {
  pthread_t thread;
  auto trampoline = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, trampoline,
                           const_cast<std::function<void()>*>(&work)),
            0);
  pthread_join(thread, nullptr);
}

}  // namespace detail

// Runs `work` on a new thread with a stack of `bytes` and waits for it.
inline void run_with_stack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  detail::run_thread(attributes, work);
  pthread_attr_destroy(&attributes);
}

// Runs `work` on a new thread whose stack is the caller's `memory` of `bytes`.
inline void run_on_stack(void* memory, size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, memory, bytes);
  detail::run_thread(attributes, work);
  pthread_attr_destroy(&attributes);
}

}  // namespace deep_nesting
