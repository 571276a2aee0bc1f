// SHA-256 (FIPS 180-4): the digest that tells whether two files hold the same bytes. The system's
// own well-kept implementation does the work: OpenSSL's libcrypto on POSIX systems
// (Sha256Posix.cpp), CNG's BCrypt on Windows (Sha256Win.cpp), both using the CPU's SHA
// instructions where it has them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TSha256 {
 public:
  using TDigest = std::array<std::uint8_t, 32>;

  // Raises std::bad_alloc when the system cannot set a digest up (out of memory).
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  // Adds bytes to the message; pieces of any size, in order, give the digest of the whole.
  void Update(std::string_view bytes);
  // The digest of everything added so far. The object is then spent: Update or Final again
  // gives no meaningful digest.
  TDigest Final();

 private:
  struct TState;  // the system's digest context
  std::unique_ptr<TState> FState;
};

// The 64 lower-case hexadecimal digits of a digest.
std::string DigestHex(const TSha256::TDigest& digest);

// The 64 hexadecimal digits of the SHA-256 of bytes.
std::string Sha256Hex(std::string_view bytes);
