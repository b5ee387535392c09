// SHA-256, the one digest of the system, written as 64 lowercase hexadecimal characters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace policy {

using Digest = std::array<uint8_t, 32>;

// An incremental SHA-256 state.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void update(std::string_view bytes);
  void update(const Digest& bytes);
  // Ends the state; the object must not be fed afterwards.
  Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string to_hex(const Digest& digest);
Digest sha256(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);

}  // namespace policy
