/*
 * Settles which file the dataset will open, and refuses a source before it can cost unbounded
 * memory or time. A named path is judged by its kind and size and kept as given; standard input
 * goes through Copy, and the path of the copy takes its place. The object owns that copy, so it
 * has to live as long as the list is being read.
 */
#include "cli/ListFile.h"

#include <filesystem>
#include <istream>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/classes/TempFile.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/Texts.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = std::size_t{1} << 16;

std::string Quoted(const std::string& path) { return "\"" + ExpandFileName(path) + "\""; }

}  // namespace

std::string ByteSizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  // The first test keeps 0 as "0 bytes", as 0 is also a multiple of a MiB.
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

TListFile::TListFile(const TListSource& source, std::istream& standardInput,
                     std::uint64_t maxBytes) {
  if (source.StandardInput) {
    Copy(standardInput, Says(TText::CliStandardInput), maxBytes);
    return;
  }
  FFileName = source.Path;
  std::error_code error;
  // Links are followed, so a link to a device is judged as the device.
  const fs::file_status status = fs::status(source.Path, error);
  if (error) return;  // missing, or not to be examined: the dataset's open says why
  switch (status.type()) {
    case fs::file_type::regular:
      // On failure file_size gives the largest value there is, which would pass for a file too
      // large, so error is looked at after the call. A file of exactly maxBytes is taken.
      if (fs::file_size(source.Path, error) > maxBytes && !error)
        throw EListRefused(
            Says(TText::CliListTooLarge, {Quoted(source.Path), ByteSizeText(maxBytes)}));
      return;
    case fs::file_type::fifo:
      // It may have no writer and wait for ever, or give anything; "-" takes a stream.
      throw EListRefused(Says(TText::CliListNamedPipe, {Quoted(source.Path)}));
    case fs::file_type::character:
    case fs::file_type::block:
    case fs::file_type::socket:
      throw EListRefused(Says(TText::CliListDevice, {Quoted(source.Path)}));
    default:
      return;  // a directory: the dataset's open says why
  }
}

// Defined here because deleting FCopy needs the whole TTempFile, which the header only declares.
TListFile::~TListFile() = default;

void TListFile::Copy(std::istream& in, const std::string& what, std::uint64_t maxBytes) {
  try {
    FCopy = std::make_unique<TTempFile>("kelvaro-list-");
  } catch (const EFCreateError& e) {
    throw EListRefused(Says(TText::CliListNoCopy, {what, e.what()}));
  }
  std::vector<char> block(kCopyBlock);
  std::uint64_t total = 0;
  // The last, short read makes the stream fail, yet gcount still tells its size, so it is written
  // before the loop ends: 100000 bytes come as 65536 and 34464.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    total += got;
    if (total > maxBytes)
      throw EListRefused(Says(TText::CliListGivesTooMuch, {what, ByteSizeText(maxBytes)}));
    try {
      FCopy->Write({block.data(), got});
    } catch (const EWriteError& e) {
      throw EListRefused(Says(TText::CliListNoCopy, {what, e.what()}));
    }
  }
  // The normal end of input also sets the fail bit; only bad() tells a read error from it.
  if (in.bad()) throw EListRefused(Says(TText::CliListUnreadable, {what}));
  FCopy->Close();
  FFileName = FCopy->Path();
}
