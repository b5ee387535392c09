// One text of a fault (its code, path, message or remediation) and of the rule it comes
// from (the rule's message and remediation).
//
// A dirty project has tens of thousands of faults, and copies of their texts were most of
// what a fault cost. So a text is held one of three ways, whichever is cheapest:
// - lasting: a view of text that lives as long as the program (the built-in catalogue's
//   messages and remediations, string literals); copying it copies the view;
// - inline: a short text (a rule code) kept in the object itself;
// - heap: any other text, owned.
// Every fault owns its texts in the sense that matters: no text it holds can go away
// before it does.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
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
  enum class Kind : uint8_t { Lasting, Inline, Heap };
  static constexpr size_t kInlineBytes = 15;

  void assign(std::string_view text) {
    size_ = text.size();
    if (text.size() <= kInlineBytes) {
      kind_ = Kind::Inline;
      if (!text.empty()) std::memcpy(inline_, text.data(), text.size());
      data_ = inline_;
      return;
    }
    char* heap = new char[text.size()];
    std::memcpy(heap, text.data(), text.size());
    kind_ = Kind::Heap;
    data_ = heap;
  }
  void copy_from(const FaultText& other) {
    if (other.kind_ == Kind::Lasting) {
      kind_ = Kind::Lasting;
      data_ = other.data_;
      size_ = other.size_;
    } else {
      assign(other.view());
    }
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
    if (kind_ == Kind::Heap) delete[] data_;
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
