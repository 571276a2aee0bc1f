/*
 * Turns a launch result into the operator's notice, which is empty when the transfer started.
 */
#include "plu/Transfer.h"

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
