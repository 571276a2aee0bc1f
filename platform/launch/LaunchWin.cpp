// Launch.h on Windows: the batch file runs through cmd.exe, as WinExec would start it.
//
// A watched launch gives the batch file's standard output and error two pipes of their own and
// hands them to a keeper thread, which passes what comes through on to the caller's standard
// output and error (when it has them), keeps the last bytes, and waits on the process's handle
// for its end: once it has ended, the keeper takes everything the batch file wrote before then
// from the pipes and publishes the report, which Poll picks up under a lock. The keeper then
// goes on passing on what the batch file's own children write until they close the pipes. A
// watch given up leaves the keeper running (it holds its share of the state), so the batch
// file never blocks on a full pipe; when the caller's process ends, the pipes break and the
// batch file's writes fail, but it runs on. A lock handed to the watched launch (LaunchLock.h)
// is inherited by cmd.exe, which holds it as long as it runs, whatever becomes of the caller.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/launch/Launch.h"
#include "platform/launch/LaunchCommon.h"
#include "platform/sysutils/AnsiText.h"

namespace {

// How long the keeper sleeps when the pipes are quiet: the delay of passed-on output.
constexpr DWORD kQuietMs = 10;
constexpr DWORD kPipeBytes = 65536;

// The command interpreter: %ComSpec%, else cmd.exe in the system directory.
std::wstring CommandInterpreter() {
  wchar_t path[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(path, n);
  n = ::GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, n < MAX_PATH ? n : 0) + L"\\cmd.exe";
}

void CloseHandleOf(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  handle = nullptr;
}

// A copy of one of the caller's standard handles, for the keeper (the caller may close or
// change its own meanwhile); inheritable when asked. nullptr when the caller has none.
HANDLE CopyOfStdHandle(DWORD which, bool inheritable) {
  const HANDLE own = ::GetStdHandle(which);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0,
                         inheritable, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// The standard handles a watched batch file gets; all inheritable, owned here.
struct TChildStdio {
  HANDLE Input = nullptr, Output = nullptr, Error = nullptr;
  ~TChildStdio() {
    CloseHandleOf(Input);
    CloseHandleOf(Output);
    CloseHandleOf(Error);
  }
};

// Starts the found script through cmd.exe; stdio, when given, becomes its standard handles
// (and, with hold when given, the only handles it inherits: cmd.exe then holds that lock until
// it ends). process receives its handle when wanted.
TLaunchResult StartScript(const std::string& script, const TChildStdio* stdio, HANDLE* process,
                          HANDLE hold = nullptr) {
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
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_SHOW;
  DWORD flags = CREATE_NEW_PROCESS_GROUP;
  BOOL inherit = FALSE;
  std::vector<HANDLE> handles;
  std::vector<char> attributeBytes;
  if (stdio) {
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = stdio->Input;
    startup.StartupInfo.hStdOutput = stdio->Output;
    startup.StartupInfo.hStdError = stdio->Error;
    for (const HANDLE h : {stdio->Input, stdio->Output, stdio->Error})
      if (h) handles.push_back(h);
    if (hold && ::SetHandleInformation(hold, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
      handles.push_back(hold);
    // Only these are inherited, not whatever else another thread has made inheritable.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributeBytes.resize(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBytes.data());
    if (size > 0 && ::InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
        ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                    handles.data(), handles.size() * sizeof(HANDLE), nullptr,
                                    nullptr)) {
      startup.lpAttributeList = attributes;
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    inherit = TRUE;
  }
  PROCESS_INFORMATION info{};
  // Its own process group, so that a Ctrl+C meant for the caller does not end the transfer.
  const BOOL started = ::CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr,
                                        inherit, flags, nullptr, nullptr,
                                        &startup.StartupInfo, &info);
  if (startup.lpAttributeList) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
  if (hold) ::SetHandleInformation(hold, HANDLE_FLAG_INHERIT, 0);
  if (!started) return TLaunchResult::CannotStart;
  ::CloseHandle(info.hThread);
  if (process)
    *process = info.hProcess;
  else
    ::CloseHandle(info.hProcess);
  return TLaunchResult::Started;
}

}  // namespace

// What the keeper thread and the watch share; see the top of this file.
struct TLaunchKeeper {
  HANDLE Process = nullptr;
  HANDLE Pipes[2] = {nullptr, nullptr};    // read ends: the batch file's output and error
  HANDLE Targets[2] = {nullptr, nullptr};  // the caller's output and error, or nullptr
  HANDLE Ended = nullptr;                  // set once the report below is complete
  TLaunchTail Tail;

  std::mutex Lock;  // guards what follows
  bool Done = false;
  bool Lost = false;
  DWORD ExitCode = 0;
  std::string Kept;  // the kept bytes, oldest first
  bool StartsLine = true, Cut = false;

  ~TLaunchKeeper() {
    CloseHandleOf(Process);
    for (HANDLE& h : Pipes) CloseHandleOf(h);
    for (HANDLE& h : Targets) CloseHandleOf(h);
    CloseHandleOf(Ended);
  }

  // Reads what the pipe holds now, without blocking, and passes it on (and into the tail,
  // while keep). True when something came.
  bool Drain(int i, bool keep) {
    bool any = false;
    char buffer[4096];
    while (Pipes[i]) {
      DWORD available = 0;
      if (!::PeekNamedPipe(Pipes[i], nullptr, 0, nullptr, &available, nullptr)) {
        CloseHandleOf(Pipes[i]);  // every writer has gone (or the pipe failed for good)
        break;
      }
      if (available == 0) break;
      DWORD got = 0;
      if (!::ReadFile(Pipes[i], buffer, std::min<DWORD>(available, sizeof buffer), &got,
                      nullptr) ||
          got == 0) {
        CloseHandleOf(Pipes[i]);
        break;
      }
      any = true;
      if (Targets[i]) {
        DWORD written = 0;
        // Nowhere to tell a failure; a caller's output that fails is dropped from then on.
        for (DWORD at = 0; at < got; at += written)
          if (!::WriteFile(Targets[i], buffer + at, got - at, &written, nullptr) || written == 0) {
            CloseHandleOf(Targets[i]);
            break;
          }
      }
      if (keep) Tail.Add(buffer, got);
    }
    return any;
  }

  void Publish(bool lost, DWORD exitCode) {
    {
      const std::lock_guard<std::mutex> guard(Lock);
      Lost = lost;
      ExitCode = exitCode;
      const std::size_t start = Tail.Start();
      const std::size_t first = std::min(Tail.Size, sizeof Tail.Bytes - start);
      Kept.assign(Tail.Bytes + start, first);
      Kept.append(Tail.Bytes, Tail.Size - first);
      StartsLine = Tail.StartsLine();
      Cut = Tail.Cut;
      Done = true;
    }
    ::SetEvent(Ended);
  }

  void Run() {
    for (;;) {
      const bool any = Drain(0, true) | Drain(1, true);
      const DWORD waited = ::WaitForSingleObject(Process, any ? 0 : kQuietMs);
      if (waited == WAIT_TIMEOUT) continue;
      DWORD code = 0;
      const bool known = waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(Process, &code);
      // Everything the batch file wrote before it ended is in the pipes now.
      Drain(0, true);
      Drain(1, true);
      // Without children of the batch file that still hold the pipes, nothing more can come:
      // the caller's output is let go before the end is told, so that the caller may do with
      // it as it likes at once (Windows refuses to remove a file that is still open).
      if (!Pipes[0] && !Pipes[1]) CloseTargets();
      Publish(!known, code);
      break;
    }
    // What the batch file's own children write later still goes where the caller's goes.
    while (Pipes[0] || Pipes[1])
      if (!(Drain(0, false) | Drain(1, false))) ::Sleep(kQuietMs);
    CloseTargets();
  }

  void CloseTargets() {
    for (HANDLE& h : Targets) CloseHandleOf(h);
  }
};

TLaunchResult WinExec(const std::string& commandLine) {
  const std::string script = FindBatchFile(commandLine);
  if (script.empty()) return TLaunchResult::NotFound;
  // No handles are inherited, and the new process's handles are closed at once: the caller
  // keeps nothing of it.
  return StartScript(script, nullptr, nullptr);
}

// --- TWatchedLaunch --------------------------------------------------------------------------

TWatchedLaunch::~TWatchedLaunch() { Release(); }

void TWatchedLaunch::Release() { FKeeper.reset(); }

TLaunchResult TWatchedLaunch::Start(const std::string& commandLine, TLaunchLock* hold) {
  Release();
  FReport = {};
  FReport.Script = FindBatchFile(commandLine);
  if (FReport.Script.empty()) return FReport.Start = TLaunchResult::NotFound;
  FReport.Start = TLaunchResult::CannotStart;

  auto keeper = std::make_shared<TLaunchKeeper>();
  TChildStdio stdio;
  // The batch file reads what the caller would; it writes into pipes of the keeper's.
  stdio.Input = CopyOfStdHandle(STD_INPUT_HANDLE, true);
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  if (!::CreatePipe(&keeper->Pipes[0], &stdio.Output, &inheritable, kPipeBytes) ||
      !::CreatePipe(&keeper->Pipes[1], &stdio.Error, &inheritable, kPipeBytes))
    return FReport.Start;
  for (const HANDLE h : keeper->Pipes) ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  keeper->Ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!keeper->Ended) return FReport.Start;
  keeper->Targets[0] = CopyOfStdHandle(STD_OUTPUT_HANDLE, false);
  keeper->Targets[1] = CopyOfStdHandle(STD_ERROR_HANDLE, false);

  const HANDLE holdHandle =
      hold && hold->Taken() ? reinterpret_cast<HANDLE>(hold->Handle()) : nullptr;
  FReport.Start = StartScript(FReport.Script, &stdio, &keeper->Process, holdHandle);
  if (FReport.Start != TLaunchResult::Started) return FReport.Start;
  if (hold) hold->Release();  // cmd.exe holds its inherited handle until it ends
  FReport.End = TLaunchEnd::Running;
  FKeeper = keeper;
  try {
    std::thread([keeper] { keeper->Run(); }).detach();
  } catch (const std::system_error&) {
    // No keeper: the pipes close with it, the batch file's writes fail, and it runs on.
    keeper->Publish(true, 0);
    CloseHandleOf(keeper->Pipes[0]);
    CloseHandleOf(keeper->Pipes[1]);
  }
  return FReport.Start;
}

bool TWatchedLaunch::Poll() {
  if (FReport.End != TLaunchEnd::Running) return FReport.Ended();
  const std::lock_guard<std::mutex> guard(FKeeper->Lock);
  if (!FKeeper->Done) return false;
  if (FKeeper->Lost) {
    FReport.End = TLaunchEnd::Lost;
  } else {
    FReport.End = TLaunchEnd::Exited;
    FReport.ExitStatus = static_cast<int>(FKeeper->ExitCode);
    SetLaunchOutput(FReport, FKeeper->Kept, FKeeper->StartsLine, FKeeper->Cut);
  }
  return true;
}

bool TWatchedLaunch::Wait(int timeoutMs) {
  if (FReport.End == TLaunchEnd::Running)
    ::WaitForSingleObject(FKeeper->Ended, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  return Poll();
}
