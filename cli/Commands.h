// The commands of kelvaro-cli. Each writes what it has to say to the output, its failures as
// one line "kelvaro-cli: <text>" to the error stream, and returns the process's exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/ExitStatus.h"
#include "cli/ListFile.h"
#include "plu/PluCheck.h"

// Where a command reads and writes.
struct TCliIo {
  std::istream& In;  // the list "-"
  std::ostream& Out;
  std::ostream& Err;
  std::uint64_t MaxListBytes = kMaxListBytes;  // see TListFile
};

// The list a command names: none for the configured one (see ConfiguredList).
using TListArgument = std::optional<TListSource>;

// The code page "PLUDAT" carries the text in (WritePluDat) as a command was given it: none for
// the setting's (ReadEncoding of the settings in use; a value it does not know fails the
// command with kExitCannotRead, as settings that cannot be read do).
using TEncodingArgument = std::optional<TTextEncoding>;

struct TExportOptions {
  bool Send = false;
  bool Check = false;
  TFindingLimits Limits;  // of the check's findings
  bool Wait = false;      // with Send
  TEncodingArgument Encoding;
};

// Writes "PLUDAT" in the current directory from the PLU list, read as the main window reads
// it, its text in the encoding given or set; with Send, then starts "gonder.bat". With Check, the
// list is checked first (as CheckCommand does, on the same reading of the file that is then
// exported) and its findings (within Limits) and summary go to Err; when it has errors, nothing is
// written or started: kExitListErrors. Failures: the list cannot be read: kExitCannotRead; "PLUDAT"
// cannot be written (the old one then stays as it was): kExitCannotWrite; "gonder.bat" missing or
// not started: kExitNotSent.
//
// One send at a time per folder: while the "gonder.bat" of an earlier send (of any process)
// still runs in the current directory, the export is refused, with or without Send, before
// anything is written: kExitSendRunning (ExportPluDat, TPluSend).
//
// A send is made by TPluSend: recorded in the send journal between the write and the start,
// with the check's counts: without Check the check runs for them alone, its findings unsaid
// and stopping nothing. Without Wait the command does not wait for "gonder.bat", so its
// ending is not recorded. With Wait it waits, records the ending and says it: "gonder.bat
// ended: exit status 0" on Out, or the failure on Err with kExitTransferFailed (another status, a
// signal, an end that could not be learnt). A journal that cannot be written is a line on
// Err and changes neither the send nor the status.
int ExportCommand(const TCliIo& io, const TListArgument& list, const TExportOptions& options);

// Prints the journal's count most recent sends (all of them for 0), newest first, one
// HistoryLine each; nothing for an empty or missing journal. kExitCannotRead when the journal
// cannot be read.
int HistoryCommand(const TCliIo& io, std::size_t count);

// Prints what the list would change on the scales against the last send (LastSent; with no
// such send, against nothing: every PLU added). For people: a heading naming that send, one
// ChangeLine each, then DiffSummaryLine; with tsv, one ChangeTsvLine each and nothing else.
// Returns kExitOk when nothing changes, kExitChanges when something does; kExitCannotRead
// when the list, the journal or the last send's kept "PLUDAT" cannot be read (missing,
// damaged, not as the export writes it). The list's "PLUDAT" is made in encoding, as the
// export would write it.
int DiffCommand(const TCliIo& io, const TListArgument& list, bool tsv,
                const TEncodingArgument& encoding = {});

// Prints the PLU list as the window's grid shows it (ShowPluList), prices with the user's
// decimal separator (UserDecimalSeparator). kExitCannotRead when it cannot be read.
int ShowCommand(const TCliIo& io, const TListArgument& list);

// Prints the findings of CheckPluList on the list that limits let through, one line each,
// then a line per kind whose limit held some back, then the summary line (which counts every
// finding). The list is checked for a "PLUDAT" in encoding. Returns kExitOk (clean),
// kExitWarnings or kExitListErrors; kExitCannotRead with the error's line on Err when the list
// cannot be read.
int CheckCommand(const TCliIo& io, const TListArgument& list, const TFindingLimits& limits,
                 const TEncodingArgument& encoding = {});

// Prints the configured CSV path and a line end.
int ShowConfigCommand(const TCliIo& io);

// Prints the full path of the settings file in use (SettingsFilePath) and a line end.
int ShowConfigFileCommand(const TCliIo& io);

// Stores csvPath as the configured CSV path, as it stands. kExitCannotWrite when it cannot.
int SetConfigCommand(const TCliIo& io, const std::string& csvPath);

// Prints the configured encoding's name (TextEncodingName: "bytes" without a setting) and a
// line end; kExitCannotRead when the settings cannot be read or name no known encoding.
int ShowEncodingCommand(const TCliIo& io);

// Stores encoding as the configured one ("Kodlama"). kExitCannotWrite when it cannot.
int SetEncodingCommand(const TCliIo& io, TTextEncoding encoding);
