// What the worker threads of a host exchange do with their pipe ends. None of this may
// touch anything but its own pipe end and the data handed to it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "policy/errors/lifecycle_error.h"
#include "policy/host/pipes.h"

namespace policy {

// Bytes read from one output stream of the host, or why reading stopped.
using CaptureResult = std::expected<std::string, LifecycleError>;
// The stdin writer's outcome: nothing, or an errno value.
using WriteResult = std::expected<void, int>;

// The pipe read chunk.
inline constexpr size_t kPipeChunkBytes = 8192;

// Writes `input` and then one line feed into a non-blocking pipe end. nullopt when the
// stop signal was raised first.
std::optional<WriteResult> write_input(int descriptor, std::string_view input,
                                       const StopSignal& stop);

// Reads a non-blocking pipe end until end of file. Output of exactly `limit` bytes is
// accepted; one byte more fails with CaptureLimitExceeded at once, without waiting for
// the rest. nullopt when the stop signal was raised first.
std::optional<CaptureResult> read_bounded(int descriptor, HostOutputStream stream, uint64_t limit,
                                          const StopSignal& stop);

// The error of an operating-system call around the host: HostLaunch with its text.
LifecycleError launch_error(int error_number);

}  // namespace policy
