// SHA-256 through OpenSSL's EVP interface (libcrypto).
#include "platform/sysutils/Sha256.h"

#include <openssl/evp.h>

#include <new>

struct TSha256::TState {
  EVP_MD_CTX* Context = EVP_MD_CTX_new();
  ~TState() { EVP_MD_CTX_free(Context); }
};

TSha256::TSha256() : FState(std::make_unique<TState>()) {
  // The only ways these fail are an allocation or a library that cannot load its digests.
  if (FState->Context == nullptr || EVP_DigestInit_ex(FState->Context, EVP_sha256(), nullptr) != 1)
    throw std::bad_alloc();
}

TSha256::~TSha256() = default;

void TSha256::Update(std::string_view bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(FState->Context, bytes.data(), bytes.size());
}

TSha256::TDigest TSha256::Final() {
  TDigest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(FState->Context, digest.data(), &length);
  return digest;
}
