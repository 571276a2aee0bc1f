// The commands of kelvaro-cli. Each writes what it has to say to out, its failures as one line
// "kelvaro-cli: <text>" to err, and returns the process's exit status.
#pragma once

#include <iosfwd>
#include <string>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // nothing or only part of the work was done
inline constexpr int kExitUsage = 2;    // the command line was not understood
inline constexpr int kExitNotSent = 3;  // "PLUDAT" is written, "gonder.bat" did not start
// check's own statuses: the list is clean, has warnings only, or has errors (a list that cannot
// be read, and a usage error, are kExitCheckErrors too: nothing vouches for the list).
inline constexpr int kExitCheckClean = 0;
inline constexpr int kExitCheckWarnings = 1;
inline constexpr int kExitCheckErrors = 2;

// Writes "PLUDAT" in the current directory from the PLU list csvPath, read as the main window
// reads it; with send, then starts "gonder.bat". With check, the list is checked first (as
// CheckCommand does, on the same reading of the file that is then exported) and its findings
// and summary go to err; when it has errors, nothing is written or started and the status is
// kExitFailure. Failures: the list cannot be opened or read, "PLUDAT" cannot be written (the
// old one then stays as it was): kExitFailure; "gonder.bat" missing or not started:
// kExitNotSent.
int ExportCommand(const std::string& csvPath, bool send, bool check, std::ostream& err);

// ExportCommand on the configured list, looked for as the window's reload does (a relative
// path from the current directory); kPluListNotFoundText and kExitFailure when there is no
// such file.
int ExportConfiguredCommand(bool send, bool check, std::ostream& err);

// The configured list's path, as the window's reload finds it; "" after writing
// kPluListNotFoundText to err when there is no such file.
std::string ConfiguredListPath(std::ostream& err);

// Prints the PLU list csvPath as the window's grid shows it (ShowPluList), prices with the
// user's decimal separator (UserDecimalSeparator).
int ShowCommand(const std::string& csvPath, std::ostream& out, std::ostream& err);

// Prints one line per finding of CheckPluList on the list csvPath, then its summary line.
// Returns kExitCheckClean, kExitCheckWarnings or kExitCheckErrors; kExitCheckErrors with the
// error's line on err when the list cannot be read.
int CheckCommand(const std::string& csvPath, std::ostream& out, std::ostream& err);

// Prints the configured CSV path and a line end.
int ShowConfigCommand(std::ostream& out, std::ostream& err);

// Prints the full path of the settings file in use (SettingsFilePath) and a line end.
int ShowConfigFileCommand(std::ostream& out);

// Stores csvPath as the configured CSV path, as it stands.
int SetConfigCommand(const std::string& csvPath, std::ostream& err);
