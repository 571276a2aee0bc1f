/*
 * Builds names for temporary files and recognises them again, with both sides computing the same
 * check letter from the base and the random letters.
 */
#include "platform/classes/TempFileName.h"

#include <cstdint>
#include <random>

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 5;

// The check letter keeps a file of the user's that merely looks like ours (".PLUDAT.backup")
// from being taken for a leftover, all but once in 62.
char CheckLetter(std::string_view base, std::string_view letters) {
  // A change to this hash, to the alphabet or to the order of the parts would leave files named
  // before it unrecognised, except by chance.
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const std::string_view part : {base, letters})
    for (const char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return kAlphabet[hash % kAlphabet.size()];
}

}  // namespace

std::string NewTempFileName(std::string_view base) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string letters;
  for (std::size_t i = 0; i < kRandomLetters; ++i)
    letters += kAlphabet[random() % kAlphabet.size()];
  std::string name = ".";
  name.append(base).append(".").append(letters);
  name += CheckLetter(base, letters);
  return name;
}

bool IsTempFileName(std::string_view name, std::string_view base) {
  // Comparing the length first keeps the indexes and substr calls below in range. The 3 covers two
  // dots and the check letter: base "A.DAT" needs 5 + 5 + 3 = 13 characters.
  if (name.size() != base.size() + kRandomLetters + 3 || name[0] != '.' ||
      name.substr(1, base.size()) != base || name[base.size() + 1] != '.')
    return false;
  const std::string_view letters = name.substr(base.size() + 2, kRandomLetters);
  for (const char c : letters)
    if (kAlphabet.find(c) == std::string_view::npos) return false;
  return name.back() == CheckLetter(base, letters);
}
