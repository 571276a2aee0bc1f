// The transfer of "PLUDAT" to the DIGI equipment: the batch file "gonder.bat", started after
// "PLUDAT" is complete, in the current directory, and never waited for.
//
// Two ways to start it, with the same search and the same results: StartTransfer() forgets it
// once started; StartTransfer(launch) keeps a watch on it (see TWatchedLaunch in
// platform/launch/Launch.h). A face sends through TPluSend (PluSend.h), which looks for the
// file once, records it and starts that very file, one send at a time per folder.
#pragma once

#include <string>

#include "platform/launch/Launch.h"

inline constexpr char kTransferBatchFile[] = "gonder.bat";
// The notices for a transfer that did not start; the window and kelvaro-cli show the same.
inline constexpr char kTransferNotFoundText[] = "gonder.bat bulunamadi...";
inline constexpr char kTransferCannotStartText[] = "gonder.bat baslatilamadi...";

// Starts "gonder.bat" (program directory, current directory, PATH) and returns at once.
TLaunchResult StartTransfer();

// Starts "gonder.bat" as StartTransfer() does and returns at once, watched by launch:
// launch.Report() then tells where it was found (Script) and, once launch.Poll() or
// launch.Wait() has returned true, how it ended (End, ExitStatus) and the last lines of its
// output (Output). Neither the caller nor launch's destruction ever stops it.
TLaunchResult StartTransfer(TWatchedLaunch& launch);

// The notice for a launch result: one of the texts above, "" for Started.
std::string TransferNotice(TLaunchResult result);
