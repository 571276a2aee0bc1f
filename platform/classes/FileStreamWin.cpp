// FileStream.h on Windows. The target is replaced by MoveFileExW, which Windows refuses while
// another program holds the target open (a transfer still reading "PLUDAT"): the replace is
// tried again for a short while before the failure is reported.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/AnsiText.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr int kReplaceTries = 20;  // 50 ms apart: a second in all
constexpr DWORD kReplacePauseMs = 50;

[[noreturn]] void RaiseOpen(const std::string& path, const std::string& why) {
  throw EFOpenError(
      Format("Cannot open file \"%s\". %s", ExpandFileName(path).c_str(), why.c_str()));
}

[[noreturn]] void RaiseCreate(const std::string& fullPath, const std::string& why) {
  throw EFCreateError(Format("Cannot create file \"%s\". %s", fullPath.c_str(), why.c_str()));
}

// A name for the temporary file beside the target that no other writer uses at the same time.
std::string TempName(const std::string& target, unsigned attempt) {
  const std::string dir = ExtractFilePath(target);
  return dir + "." + target.substr(dir.size()) + "." +
         std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(::GetTickCount()) + "_" +
         std::to_string(attempt);
}

}  // namespace

// Windows backs large blocks with whole pages itself when it can; nothing to ask.
void AdviseHugePages(void*, std::size_t) {}

std::string ReadFileBytes(const std::string& path) {
  const std::wstring name = AnsiToWide(path);
  const int fd = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    // Windows refuses a directory as "Permission denied": say what it is, as elsewhere.
    const int err = errno;
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    const bool directory =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    RaiseOpen(path, SysErrorMessage(directory ? EISDIR : err));
  }
  std::string bytes;
  struct _stat64 st;
  if (::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFREG))
    bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
  // Read to the end whatever the size said: the file may grow.
  std::size_t used = 0;
  for (;;) {
    if (bytes.capacity() == used) bytes.reserve(used + (used >> 1) + 65536);
    bytes.resize(bytes.capacity());
    const std::size_t want = std::min<std::size_t>(bytes.size() - used, 1u << 30);
    const int n = ::_read(fd, bytes.data() + used, static_cast<unsigned>(want));
    if (n < 0) {
      const int err = errno;
      ::_close(fd);
      RaiseOpen(path, SysErrorMessage(err));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::_close(fd);
  bytes.resize(used);
  return bytes;
}

TSafeFileWriter::TSafeFileWriter(const std::string& path) {
  FTarget = ExpandFileName(path);
  const DWORD attributes = ::GetFileAttributesW(AnsiToWide(FTarget).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) RaiseCreate(FTarget, SysErrorMessage(EISDIR));
    // A read-only file stays untouched, as truncating it would have failed too.
    if (attributes & FILE_ATTRIBUTE_READONLY) RaiseCreate(FTarget, SysErrorMessage(EACCES));
  }
  for (unsigned attempt = 0; FFd < 0; ++attempt) {
    const std::string temp = TempName(FTarget, attempt);
    FFd = ::_wopen(AnsiToWide(temp).c_str(),
                   _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (FFd >= 0) FTempPath = temp;
    else if (errno != EEXIST || attempt == 100) RaiseCreate(FTarget, SysErrorMessage(errno));
  }
  FBuffer.reserve(kWriteChunk);
}

TSafeFileWriter::~TSafeFileWriter() { Discard(); }

void TSafeFileWriter::Discard() noexcept {
  if (FFd >= 0) ::_close(FFd);
  FFd = -1;
  if (!FTempPath.empty()) ::DeleteFileW(AnsiToWide(FTempPath).c_str());
  FTempPath.clear();
}

void TSafeFileWriter::Write(std::string_view bytes) {
  if (FBuffer.size() + bytes.size() > kWriteChunk) {
    Flush();
    if (bytes.size() >= kWriteChunk) {
      FBuffer.assign(bytes);
      Flush();
      return;
    }
  }
  FBuffer.append(bytes);
}

void TSafeFileWriter::Flush() {
  std::size_t done = 0;
  while (done < FBuffer.size()) {
    const std::size_t want = std::min<std::size_t>(FBuffer.size() - done, 1u << 30);
    const int n = ::_write(FFd, FBuffer.data() + done, static_cast<unsigned>(want));
    if (n <= 0) throw EWriteError("Stream write error");
    done += static_cast<std::size_t>(n);
  }
  FBuffer.clear();
}

void TSafeFileWriter::Commit() {
  Flush();
  // The bytes reach the disk before the name points at them (FlushFileBuffers underneath).
  const int fd = FFd;
  FFd = -1;
  const bool flushed = ::_commit(fd) == 0;
  if (::_close(fd) != 0 || !flushed) throw EWriteError("Stream write error");
  const std::wstring from = AnsiToWide(FTempPath), to = AnsiToWide(FTarget);
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      break;
    const DWORD err = ::GetLastError();
    const bool held = err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED ||
                      err == ERROR_LOCK_VIOLATION;
    if (!held || attempt == kReplaceTries) RaiseCreate(FTarget, Win32ErrorMessage(err));
    ::Sleep(kReplacePauseMs);
  }
  FTempPath.clear();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  TSafeFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit();
}
