#include "policy/canonical/digest.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <utility>

#include "base/ascii.h"

namespace policy {

namespace {

// A context is a few allocations to make and to free, more than hashing a path costs,
// and an evaluation makes several digests per model: the last context a thread let go
// is kept for its next digest.
struct SpareContext {
  EVP_MD_CTX* context = nullptr;
  ~SpareContext() { EVP_MD_CTX_free(context); }
};
thread_local SpareContext spare;

EVP_MD_CTX* take_context() {
  if (spare.context != nullptr) return std::exchange(spare.context, nullptr);
  return EVP_MD_CTX_new();
}

void give_back(EVP_MD_CTX* context) {
  if (context == nullptr) return;
  if (spare.context == nullptr) {
    spare.context = context;
  } else {
    EVP_MD_CTX_free(context);
  }
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  ~State() { give_back(context); }
};

namespace {
// Fetched once: an implicit fetch on every digest costs more than hashing a short text.
const EVP_MD* sha256_method() {
  static EVP_MD* method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (method == nullptr) throw std::runtime_error("SHA-256 is not available from libcrypto");
  return method;
}
}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = take_context();
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, sha256_method(), nullptr) != 1) {
    throw std::runtime_error("could not start a SHA-256 digest");
  }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::string_view bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("SHA-256 update failed");
  }
}

void Sha256::update(const Digest& bytes) {
  update(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Digest Sha256::finish() {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("SHA-256 finish failed");
  }
  return digest;
}

std::string to_hex(const Digest& digest) {
  std::string hex(64, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    hex[2 * i] = base::kLowerHexDigits[digest[i] >> 4];
    hex[2 * i + 1] = base::kLowerHexDigits[digest[i] & 0xF];
  }
  return hex;
}

Digest sha256(std::string_view bytes) {
  Sha256 state;
  state.update(bytes);
  return state.finish();
}

std::string sha256_hex(std::string_view bytes) { return to_hex(sha256(bytes)); }

}  // namespace policy
