// The commands of kelvaro-cli. Each writes what it has to say to out, its failures as one line
// "kelvaro-cli: <text>" to err, and returns the process's exit status.
#pragma once

#include <iosfwd>
#include <string>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // nothing or only part of the work was done
inline constexpr int kExitUsage = 2;    // the command line was not understood
inline constexpr int kExitNotSent = 3;  // "PLUDAT" is written, "gonder.bat" did not start

// Writes "PLUDAT" in the current directory from the PLU list csvPath, read as the main window
// reads it; with send, then starts "gonder.bat". Failures: the list cannot be opened or read,
// "PLUDAT" cannot be written (the old one then stays as it was): kExitFailure; "gonder.bat"
// missing or not started: kExitNotSent.
int ExportCommand(const std::string& csvPath, bool send, std::ostream& err);

// ExportCommand on the configured list, looked for as the window's reload does (a relative
// path from the current directory); "Dosya bulunamadi..." and kExitFailure when there is no
// such file.
int ExportConfiguredCommand(bool send, std::ostream& err);

// Prints the configured CSV path and a line end.
int ShowConfigCommand(std::ostream& out, std::ostream& err);

// Stores csvPath as the configured CSV path, as it stands.
int SetConfigCommand(const std::string& csvPath, std::ostream& err);
