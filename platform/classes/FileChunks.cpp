/*
 * Passes a file's bytes through a callback piece by piece and turns the reader's error code into
 * an exception.
 */
#include "platform/classes/FileChunks.h"

#include "platform/classes/FileStream.h"
#include "platform/classes/SysFile.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

std::uint64_t ReadFileInChunks(const std::string& path,
                               const std::function<void(std::string_view)>& take) {
  std::uint64_t total = 0;
  const int err = ReadFileInPieces(
      path, kChunk, [&](const char* data, std::size_t size) { take({data, size}); }, total);
  // Pieces read before the failure have already gone to take, so a caller must drop its partial
  // result.
  if (err != 0)
    throw EFOpenError(Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(),
                             SysErrorMessage(err).c_str()));
  return total;
}
