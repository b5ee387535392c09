/*
 * Implements the arena's slow paths. Each new block takes the planned size, doubled after every
 * block up to 4 MiB, or more when a single request needs it.
 */
#include "sql/arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sql {

namespace {
constexpr size_t kMaxBlock = size_t{1} << 22;
}

// Blocks are never planned smaller than 256 bytes.
Arena::Arena(size_t first_block_bytes) : next_block_(std::max<size_t>(first_block_bytes, 256)) {}

void Arena::grow(size_t at_least) {
  size_t size = std::max(next_block_, at_least);
  blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
  cursor_ = blocks_.back().get();
  end_ = cursor_ + size;
  reserved_ += size;
  // Doubling starts from the planned size, not an oversized request, so one large allocation does
  // not inflate later blocks.
  next_block_ = std::min(next_block_ * 2, kMaxBlock);
}

void* Arena::allocate_slow(size_t bytes, size_t alignment) {
  // Asking for alignment extra bytes ensures the retried allocate fits after rounding up the new
  // block's start.
  grow(bytes + alignment);
  return allocate(bytes, alignment);
}

std::string_view Arena::copy(std::string_view text) {
  // Empty text takes no arena space.
  if (text.empty()) return {};
  auto* out = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(out, text.data(), text.size());
  return {out, text.size()};
}

}  // namespace sql
