/*
 * Holds the one table that pairs each exit number with the text explaining it, built on the first
 * call and handed out by reference after that. The help prints the rows in the order they stand
 * here, so a row's place and the line breaks inside its text both show up in what the user reads.
 */
#include "cli/ExitStatus.h"

#include "cli/ListFile.h"

// One row says both.
static_assert(kExitChanges == kExitWarnings);

const std::vector<TExitStatus>& ExitStatuses() {
  // Worked out from the limit itself, so that the text follows when kMaxListBytes changes: 512 <<
  // 20 bytes reads "512 MiB". It stands before the table because the table's initializer uses it.
  static const std::string limit = ByteSizeText(kMaxListBytes);
  static const std::vector<TExitStatus> statuses = {
      {kExitOk, "done; for check, the list is clean; for diff, it changes nothing"},
      {kExitWarnings,
       "check: the list has warnings only (export --check goes on with them);\n"
       "diff: the list changes something on the scales"},
      {kExitListErrors,
       "the list has errors: check lists them; export --check writes and sends nothing"},
      {kExitNotSent, "PLUDAT is written, but gonder.bat is missing or did not start"},
      {kExitCannotRead,
       "the list cannot be read: no such file, no configured list, a device or a named\n"
       "pipe, larger than " +
           limit +
           ", or not enough memory; Ayarlar.ini is there but cannot\n"
           "be read, or its Kodlama names no known encoding; for history and diff, also\n"
           "the journal, and for diff the copy of the last send's PLUDAT (not kept,\n"
           "missing or damaged)"},
      {kExitCannotWrite,
       "a file cannot be written: PLUDAT (the old one stays as it was), Ayarlar.ini, or\n"
       "the standard output; also one that is, or links to, something other than a regular\n"
       "file (a device, a named pipe), which is never replaced"},
      {kExitUsage, "usage error: an unknown command or option, a missing or an extra argument"},
      {kExitTransferFailed,
       "export --send --wait: gonder.bat started but failed: an exit status other than 0,\n"
       "a signal, or an end that could not be learnt"},
      {kExitSendRunning,
       "export: refused, PLUDAT untouched: the gonder.bat of an earlier send still runs in\n"
       "the current directory"},
  };
  return statuses;
}
