// SHA-256 (FIPS 180-4): the digest that tells whether two files hold the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TSha256 {
 public:
  using TDigest = std::array<std::uint8_t, 32>;

  TSha256();
  // Adds bytes to the message; pieces of any size, in order, give the digest of the whole.
  void Update(std::string_view bytes);
  // The digest of everything added so far. The object is then spent: Update or Final again
  // gives no meaningful digest.
  TDigest Final();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> FState;
  std::array<std::uint8_t, 64> FBlock{};
  std::size_t FBlockUsed = 0;
  std::uint64_t FLength = 0;  // bytes added, whose count in bits closes the message
};

// The 64 lower-case hexadecimal digits of a digest.
std::string DigestHex(const TSha256::TDigest& digest);

// The 64 hexadecimal digits of the SHA-256 of bytes.
std::string Sha256Hex(std::string_view bytes);
