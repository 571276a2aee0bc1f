// SHA-256 through the system's CNG (BCrypt) hash provider.
#include "platform/sysutils/Sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <new>

namespace {

// The provider is opened once for the process and shared: CNG allows hashes of one provider to
// run on several threads at once, each on its own hash object.
BCRYPT_ALG_HANDLE Sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
      opened = nullptr;
    return opened;
  }();
  return provider;
}

}  // namespace

struct TSha256::TState {
  BCRYPT_HASH_HANDLE Hash = nullptr;
  ~TState() {
    if (Hash != nullptr) BCryptDestroyHash(Hash);
  }
};

TSha256::TSha256() : FState(std::make_unique<TState>()) {
  // The hash object's memory is the provider's own (pbHashObject null: Windows 7 and later).
  const BCRYPT_ALG_HANDLE provider = Sha256Provider();
  if (provider == nullptr ||
      BCryptCreateHash(provider, &FState->Hash, nullptr, 0, nullptr, 0, 0) < 0)
    throw std::bad_alloc();
}

TSha256::~TSha256() = default;

void TSha256::Update(std::string_view bytes) {
  // BCryptHashData takes a ULONG count: long pieces go in parts.
  constexpr std::size_t kMostAtOnce = 1u << 30;
  while (!bytes.empty()) {
    const std::size_t n = bytes.size() < kMostAtOnce ? bytes.size() : kMostAtOnce;
    BCryptHashData(FState->Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                   static_cast<ULONG>(n), 0);
    bytes.remove_prefix(n);
  }
}

TSha256::TDigest TSha256::Final() {
  TDigest digest{};
  BCryptFinishHash(FState->Hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  return digest;
}
