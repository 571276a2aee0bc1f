// kelvaro-cli's exit statuses, one meaning each whatever the command, so that a script can
// tell a bad list from one it could not read and from a typo. Each is declared here once: its
// number and, in kExitStatuses, its meaning, which --help gives as it stands (its line breaks
// are the help's) and which the README's and the manual page's tables must say too (a test
// holds them to it). A new status is a constant and its row.
#pragma once

#include <string>
#include <vector>

inline constexpr int kExitOk = 0;              // done; check: the list is clean; diff: no change
inline constexpr int kExitWarnings = 1;        // check: the list has warnings only
inline constexpr int kExitChanges = 1;         // diff: the list changes something on the scales
inline constexpr int kExitListErrors = 2;      // the list has errors (export --check: not written)
inline constexpr int kExitNotSent = 3;         // "PLUDAT" is written, "gonder.bat" did not start
inline constexpr int kExitCannotRead = 4;      // the list (or the journal) cannot be read
inline constexpr int kExitCannotWrite = 5;     // "PLUDAT", Ayarlar.ini or the output
inline constexpr int kExitUsage = 6;           // the command line was not understood
inline constexpr int kExitTransferFailed = 7;  // export --send --wait: "gonder.bat" failed
inline constexpr int kExitSendRunning = 8;     // export: an earlier send's "gonder.bat" still runs

struct TExitStatus {
  int Number;
  std::string Meaning;  // for people; "\n" where --help breaks the line
};

// Every status, in the order of their numbers, each once.
const std::vector<TExitStatus>& ExitStatuses();

// What --help says after the table.
inline constexpr char kExitStatusNote[] =
    "A send journal that cannot be written is said on stderr and changes no status.\n";
