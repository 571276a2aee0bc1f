// Launch.h on Windows: the batch file runs through cmd.exe, as WinExec would start it.
#include <windows.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/launch/Launch.h"
#include "platform/sysutils/AnsiText.h"
#include "platform/sysutils/FileUtils.h"

namespace {

std::string InDirectory(std::string_view dir, const std::string& name) {
  std::string path(dir.empty() ? std::string_view(".") : dir);  // "": the current directory
  if (path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  return path + name;
}

// The command interpreter: %ComSpec%, else cmd.exe in the system directory.
std::wstring CommandInterpreter() {
  wchar_t path[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(path, n);
  n = ::GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, n < MAX_PATH ? n : 0) + L"\\cmd.exe";
}

}  // namespace

std::string FindBatchFile(const std::string& name) {
  if (name.empty()) return {};
  if (name.find_first_of("\\/:") != std::string::npos)
    return FileExists(name) ? ExpandFileName(name) : "";

  std::vector<std::string> dirs{ExtractFilePath(ProgramFileName()), "."};
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    for (;;) {
      const auto semicolon = rest.find(';');
      dirs.emplace_back(rest.substr(0, semicolon));
      if (semicolon == std::string_view::npos) break;
      rest.remove_prefix(semicolon + 1);
    }
  }
  for (const auto& dir : dirs) {
    const std::string candidate = InDirectory(dir, name);
    if (FileExists(candidate)) return ExpandFileName(candidate);
  }
  return {};
}

TLaunchResult WinExec(const std::string& commandLine) {
  const std::string script = FindBatchFile(commandLine);
  if (script.empty()) return TLaunchResult::NotFound;
  const std::wstring wideScript = AnsiToWide(script);
  // A file that cannot be read (no read right, or held without sharing) would only fail
  // inside cmd.exe, where the caller cannot see it.
  const HANDLE probe = ::CreateFileW(wideScript.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return TLaunchResult::CannotStart;
  ::CloseHandle(probe);

  // /d: no AutoRun commands; /s /c "...": cmd strips the outer quotes and runs the quoted
  // path as it stands, spaces and all.
  const std::wstring shell = CommandInterpreter();
  std::wstring command = L"\"" + shell + L"\" /d /s /c \"\"" + wideScript + L"\"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  // Its own process group, so that a Ctrl+C meant for the caller does not end the transfer;
  // no handles are inherited, and both of the new process's handles are closed at once: the
  // caller keeps nothing of it.
  if (!::CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process))
    return TLaunchResult::CannotStart;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return TLaunchResult::Started;
}
