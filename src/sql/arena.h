// Bump allocation for the syntax tree: one parse owns one arena, and every node lives
// until the arena goes. Nodes are trivially destructible, so nothing runs at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sql {

class Arena {
 public:
  explicit Arena(size_t first_block_bytes = 4096);
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Rounds the cursor up with a mask, which works only when alignment is a power of two. A null
  // cursor, before any block exists, sends the first call to allocate_slow. A new block abandons
  // the old block's unused tail, and that space is never reused.
  void* allocate(size_t bytes, size_t alignment) {
    auto address = reinterpret_cast<uintptr_t>(cursor_);
    auto aligned = (address + alignment - 1) & ~(uintptr_t{alignment} - 1);
    if (cursor_ && aligned + bytes <= reinterpret_cast<uintptr_t>(end_)) {
      cursor_ = reinterpret_cast<std::byte*>(aligned + bytes);
      return reinterpret_cast<void*>(aligned);
    }
    return allocate_slow(bytes, alignment);
  }

  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    // Uses brace initialisation, so aggregates are built directly from args.
    return new (allocate(sizeof(T), alignof(T))) T{std::forward<Args>(args)...};
  }

  template <class T>
  std::span<const T> copy(std::span<const T> items) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (items.empty()) return {};
    T* out = static_cast<T*>(allocate(sizeof(T) * items.size(), alignof(T)));
    std::uninitialized_copy(items.begin(), items.end(), out);
    return {out, items.size()};
  }

  std::string_view copy(std::string_view text);

  // The sum of all block sizes, including unused tails, not the bytes handed out.
  size_t bytes_reserved() const { return reserved_; }

 private:
  void grow(size_t at_least);
  void* allocate_slow(size_t bytes, size_t alignment);

  // Owns every block; cursor_ and end_ bound the free space of the newest block only.
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* cursor_ = nullptr;
  std::byte* end_ = nullptr;
  size_t next_block_ = 0;
  size_t reserved_ = 0;
};

}  // namespace sql
