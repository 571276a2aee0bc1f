/*
 * Turns a binary digest into text, high half of each byte first (0xBA gives "ba"), and digests a
 * whole text in one call.
 */
#include "platform/sysutils/Sha256.h"

std::string DigestHex(const TSha256::TDigest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  TSha256 sha;
  sha.Update(bytes);
  return DigestHex(sha.Final());
}
