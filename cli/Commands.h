// The commands of kelvaro-cli. Each writes what it has to say to out, its failures as one line
// "kelvaro-cli: <text>" to err, and returns the process's exit status.
#pragma once

#include <iosfwd>
#include <string>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // nothing or only part of the work was done
inline constexpr int kExitUsage = 2;     // the command line was not understood
inline constexpr int kExitNotSent = 3;   // "PLUDAT" is written, "gonder.bat" did not start
inline constexpr int kExitFindings = 4;  // check: the list has records the scales would misread

// Writes "PLUDAT" in the current directory from the PLU list csvPath, read as the main window
// reads it; with send, then starts "gonder.bat". Failures: the list cannot be opened or read,
// "PLUDAT" cannot be written (the old one then stays as it was): kExitFailure; "gonder.bat"
// missing or not started: kExitNotSent.
int ExportCommand(const std::string& csvPath, bool send, std::ostream& err);

// ExportCommand on the configured list, looked for as the window's reload does (a relative
// path from the current directory); "Dosya bulunamadi..." and kExitFailure when there is no
// such file.
int ExportConfiguredCommand(bool send, std::ostream& err);

// The configured list's path, as the window's reload finds it; "" after writing "Dosya
// bulunamadi..." to err when there is no such file.
std::string ConfiguredListPath(std::ostream& err);

// Prints the PLU list csvPath as the window's grid shows it: per record one line of Field1,
// Field2, Field8, Field4 and the price in lira ("12.50"; a price that is no number as stored),
// separated by TABs. The list's bytes pass through unchanged.
int ShowCommand(const std::string& csvPath, std::ostream& out, std::ostream& err);
// Reports, one line per finding, the records that "PLUDAT" would carry wrongly or not as the
// operator expects: no product code, a product code used before, no price or a price that is
// not a whole number of kurus, a name cut to 17 characters. Then a summary line. kExitOk
// when there is nothing to report, kExitFindings otherwise.
int CheckCommand(const std::string& csvPath, std::ostream& out, std::ostream& err);

// Prints the configured CSV path and a line end.
int ShowConfigCommand(std::ostream& out, std::ostream& err);

// Stores csvPath as the configured CSV path, as it stands.
int SetConfigCommand(const std::string& csvPath, std::ostream& err);
