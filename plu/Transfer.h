// The transfer of "PLUDAT" to the DIGI equipment: the batch file "gonder.bat", started after
// "PLUDAT" is complete, in the current directory, and never waited for. A face sends through
// TPluSend (PluSend.h), which looks for the file once, records it and starts that very file
// watched (TWatchedLaunch in platform/launch/Launch.h), one send at a time per folder; this
// header holds the file's name and the notices for a start that failed.
#pragma once

#include <string>

#include "platform/launch/Launch.h"

inline constexpr char kTransferBatchFile[] = "gonder.bat";
// The notices for a transfer that did not start; the window and kelvaro-cli show the same.
inline constexpr char kTransferNotFoundText[] = "gonder.bat bulunamadi...";
inline constexpr char kTransferCannotStartText[] = "gonder.bat baslatilamadi...";

// The notice for a launch result: one of the texts above, "" for Started.
std::string TransferNotice(TLaunchResult result);
