#include "sql/stack.h"

#include <pthread.h>

namespace sql {

namespace {

uintptr_t read_stack_low_end() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* address = nullptr;
  size_t size = 0;
  int status = pthread_attr_getstack(&attributes, &address, &size);
  size_t guard = 0;
  pthread_attr_getguardsize(&attributes, &guard);
  pthread_attr_destroy(&attributes);
  if (status != 0 || address == nullptr) return 0;
  // Some systems report the guard pages inside the stack.
  return reinterpret_cast<uintptr_t>(address) + guard;
}

}  // namespace

uintptr_t stack_low_end() {
  // The main thread's attributes are read from /proc, which is slow: once per thread.
  thread_local const uintptr_t low = read_stack_low_end();
  return low;
}

size_t stack_remaining() {
  uintptr_t low = stack_low_end();
  uintptr_t here = stack_position();
  if (low == 0) return SIZE_MAX;
  return here > low ? here - low : 0;
}

}  // namespace sql
