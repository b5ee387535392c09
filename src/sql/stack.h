// How much of the calling thread's stack is left, so that recursion over input can stop
// with an error before the stack runs out, whatever stack the caller's thread was given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sql {

// The lowest usable address of the calling thread's stack (stacks grow down), read from
// the thread's attributes once per thread; 0 when the system cannot tell.
uintptr_t stack_low_end();

// The address of the caller's frame: where the stack stands now.
inline uintptr_t stack_position() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

// Bytes between where the stack stands and its low end; SIZE_MAX when unknown.
size_t stack_remaining();

}  // namespace sql
