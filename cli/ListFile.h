// The file that a command hands to the dataset, which reads a list whole into memory: so that
// no input can take unbounded memory or time, a list is refused before it is read when it can
// only be far more than a PLU list (a million PLUs take about 100 MB).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/sysutils/Exception.h"

class TTempFile;

inline constexpr std::uint64_t kMaxListBytes = std::uint64_t{512} << 20;

// "512 MiB" for a whole number of MiB, else "1000 bytes".
std::string ByteSizeText(std::uint64_t bytes);

// The list cannot be taken: a device, too large, or standard input that cannot be kept.
class EListRefused : public Exception {
 public:
  using Exception::Exception;
};

// Where the list comes from: a file's name, or standard input ("-" on the command line).
struct TListSource {
  bool StandardInput = false;
  std::string Path;  // when not StandardInput
};

class TListFile {
 public:
  // A regular file is read by the dataset where it lies, once its size is known to be at most
  // maxBytes. Standard input is copied first into a temporary file of this object's own
  // (TTempFile, which leaves nothing behind however the process ends), a block at a time, and
  // refused as soon as it gives more than maxBytes. A named pipe ("<(...)" among them) or a
  // device ("/dev/zero", a terminal) is refused: it is no list file, may never end, and a pipe
  // without a writer would hold the command for ever. A file that is missing or cannot be
  // examined is left to the dataset, which says what is wrong with it.
  // Raises EListRefused with its reason, and what TTempFile raises.
  TListFile(const TListSource& source, std::istream& standardInput, std::uint64_t maxBytes);
  TListFile(const TListFile&) = delete;
  TListFile& operator=(const TListFile&) = delete;
  ~TListFile();

  // The name to open.
  const std::string& FileName() const { return FFileName; }

 private:
  void Copy(std::istream& in, const std::string& what, std::uint64_t maxBytes);

  std::unique_ptr<TTempFile> FCopy;
  std::string FFileName;
};
