// TempFile.h on Windows. The file is made with FILE_FLAG_DELETE_ON_CLOSE and its handle held
// until the destructor, so that the system removes it even when the process is killed; the
// user's temporary folder lies in the user's profile, whose rights keep other users out.
#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/classes/FileStream.h"
#include "platform/classes/TempFile.h"
#include "platform/sysutils/AnsiText.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr int kNameTries = 100;  // enough names to get past any number of racing makers

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string RandomLetters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string letters(6, ' ');
  for (char& c : letters) c = kLetters[pick(random)];
  return letters;
}

}  // namespace

TTempFile::TTempFile(std::string_view prefix) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  const std::string dir = n > 0 && n <= MAX_PATH ? WideToAnsi(std::wstring_view(folder, n)) : ".\\";
  DWORD err = ERROR_FILE_EXISTS;
  for (int i = 0; i < kNameTries && err == ERROR_FILE_EXISTS; ++i) {
    FPath = InDirectory(dir, std::string(prefix) + RandomLetters());
    // CREATE_NEW: never an existing file, nor a link met under the name.
    const HANDLE file = ::CreateFileW(
        AnsiToWide(FPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      FHandle = reinterpret_cast<std::intptr_t>(file);
      FName = FPath;
      return;
    }
    err = ::GetLastError();
  }
  const std::string shown = InDirectory(dir, std::string(prefix) + "XXXXXX");
  FPath.clear();
  throw EFCreateError(Format("Cannot create file \"%s\". %s", shown.c_str(),
                             SysErrorMessage(static_cast<int>(err)).c_str()));
}

TTempFile::~TTempFile() {
  if (FHandle != -1) ::CloseHandle(Handle(FHandle));
}

void TTempFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(Handle(FHandle), bytes.data(), want, &written, nullptr) || written == 0)
      RaiseWriteError(FPath, static_cast<int>(::GetLastError()));
    bytes.remove_prefix(written);
  }
}

// The handle stays open until the destructor, which removes the file with it; WriteFile has
// reported every failure already, so there is nothing left to fail here.
void TTempFile::Close() {}
