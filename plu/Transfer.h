// The transfer of "PLUDAT" to the DIGI equipment: the batch file "gonder.bat", started after
// "PLUDAT" is complete, in the current directory, and never waited for.
#pragma once

#include <string>

#include "platform/launch/Launch.h"

inline constexpr char kTransferBatchFile[] = "gonder.bat";
// The notices for a transfer that did not start; the window and kelvaro-cli show the same.
inline constexpr char kTransferNotFoundText[] = "gonder.bat bulunamadi...";
inline constexpr char kTransferCannotStartText[] = "gonder.bat baslatilamadi...";

// Starts "gonder.bat" (program directory, current directory, PATH) and returns at once.
TLaunchResult StartTransfer();

// The notice for a launch result: one of the texts above, "" for Started.
std::string TransferNotice(TLaunchResult result);
