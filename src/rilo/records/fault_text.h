// One text of a fault (its code, path, message or remediation) and of the rule it comes
// from (the rule's message and remediation).
//
// A dirty project has tens of thousands of faults, and copies of their texts were most of
// what a fault cost. So a text is held one of three ways, whichever is cheapest:
// - lasting: a view of text that lives as long as the program (the built-in catalogue's
//   messages and remediations, string literals); copying it copies the view;
// - inline: a short text (a rule code) kept in the object itself;
// - shared: any other text, in one block on the heap that copies share and the last one
//   frees (the faults of one model share its path).
// Every fault owns its texts in the sense that matters: no text it holds can go away
// before it does.
#pragma once

#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace rilo {

class FaultText {
 public:
  FaultText() = default;
  // Copies of the text; implicit, so that any text makes a fault text.
  FaultText(std::string_view text) { assign(text); }
  FaultText(const char* text) : FaultText(std::string_view(text)) {}
  FaultText(const std::string& text) : FaultText(std::string_view(text)) {}

  // No copy: `text` must live as long as the program (a literal, a constant table).
  static FaultText lasting(std::string_view text) {
    FaultText made;
    made.data_ = text.data();
    made.size_ = text.size();
    return made;
  }

  FaultText(const FaultText& other) { copy_from(other); }
  FaultText& operator=(const FaultText& other) {
    if (this != &other) {
      release();
      copy_from(other);
    }
    return *this;
  }
  FaultText(FaultText&& other) noexcept { take_from(other); }
  FaultText& operator=(FaultText&& other) noexcept {
    if (this != &other) {
      release();
      take_from(other);
    }
    return *this;
  }
  ~FaultText() { release(); }

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // Whether the text is a view of lasting text rather than a copy.
  bool is_lasting() const { return kind_ == Kind::Lasting && size_ != 0; }
  // Whether two texts are one: the same lasting text or the same shared block.
  bool is_same_text(const FaultText& other) const {
    return data_ == other.data_ && size_ == other.size_;
  }

  friend bool operator==(const FaultText& a, const FaultText& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const FaultText& a, const FaultText& b) {
    return a.view() <=> b.view();
  }
  // Any text: literals, std::string, std::string_view.
  template <class Text>
    requires(std::convertible_to<const Text&, std::string_view> &&
             !std::same_as<Text, FaultText>)
  friend bool operator==(const FaultText& a, const Text& b) {
    return a.view() == std::string_view(b);
  }

 private:
  enum class Kind : uint8_t { Lasting, Inline, Shared };
  static constexpr size_t kInlineBytes = 15;

  // The head of a shared text's block; the text follows it. Atomic, so that copies on
  // different threads may share a block.
  struct Block {
    std::atomic<size_t> references;
  };
  static Block* block_of(const char* data) {
    return reinterpret_cast<Block*>(const_cast<char*>(data) - sizeof(Block));
  }

  void assign(std::string_view text) {
    size_ = text.size();
    if (text.size() <= kInlineBytes) {
      kind_ = Kind::Inline;
      if (!text.empty()) std::memcpy(inline_, text.data(), text.size());
      data_ = inline_;
      return;
    }
    char* memory = static_cast<char*>(::operator new(sizeof(Block) + text.size()));
    new (memory) Block{1};
    std::memcpy(memory + sizeof(Block), text.data(), text.size());
    kind_ = Kind::Shared;
    data_ = memory + sizeof(Block);
  }
  void copy_from(const FaultText& other) {
    if (other.kind_ == Kind::Inline) {
      assign(other.view());
      return;
    }
    if (other.kind_ == Kind::Shared) {
      block_of(other.data_)->references.fetch_add(1, std::memory_order_relaxed);
    }
    kind_ = other.kind_;
    data_ = other.data_;
    size_ = other.size_;
  }
  void take_from(FaultText& other) {
    if (other.kind_ == Kind::Inline) {
      assign(other.view());
      other.release();
      return;
    }
    kind_ = other.kind_;
    data_ = std::exchange(other.data_, "");
    size_ = std::exchange(other.size_, 0);
    other.kind_ = Kind::Lasting;
  }
  void release() {
    if (kind_ == Kind::Shared) {
      Block* block = block_of(data_);
      if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        ::operator delete(block);
      }
    }
    kind_ = Kind::Lasting;
    data_ = "";
    size_ = 0;
  }

  const char* data_ = "";
  size_t size_ = 0;
  Kind kind_ = Kind::Lasting;
  char inline_[kInlineBytes];
};

std::ostream& operator<<(std::ostream& out, const FaultText& text);

}  // namespace rilo
