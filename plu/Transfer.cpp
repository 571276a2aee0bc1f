#include "plu/Transfer.h"

TLaunchResult StartTransfer() { return WinExec(kTransferBatchFile); }

TLaunchResult StartTransfer(TWatchedLaunch& launch) { return launch.Start(kTransferBatchFile); }

std::string TransferNotice(TLaunchResult result) {
  switch (result) {
    case TLaunchResult::Started:
      return {};
    case TLaunchResult::NotFound:
      return kTransferNotFoundText;
    case TLaunchResult::CannotStart:
      break;
  }
  return kTransferCannotStartText;
}
