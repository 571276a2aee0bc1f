#include "platform/sysutils/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The messages and digests of the FIPS 180 examples and the NIST test vectors.
struct TVector {
  std::string message;
  const char* digest;
};

const TVector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 448 bits: the padding's 1 bit fits, its length does not, so it takes a second block.
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
     "lmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    // Lengths at the padding's edges: 55 bytes leave room for the length in the last block,
    // 56 do not, 64 fill it exactly.
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
};

}  // namespace

TEST(Sha256, GivesTheStandardDigests) {
  for (const TVector& v : kVectors)
    EXPECT_EQ(Sha256Hex(v.message), v.digest) << "message of " << v.message.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  // Every split of the short messages, so that pieces end before, at and after a block's end;
  // the million bytes split at uneven places.
  for (const TVector& v : kVectors) {
    const std::size_t step = v.message.size() > 1000 ? 99991 : 1;
    for (std::size_t at = 0; at <= v.message.size(); at += step) {
      TSha256 sha;
      sha.Update(std::string_view(v.message).substr(0, at));
      sha.Update(std::string_view(v.message).substr(at));
      EXPECT_EQ(DigestHex(sha.Final()), v.digest)
          << "message of " << v.message.size() << " bytes, split at " << at;
    }
  }
}
