#include "cli/Commands.h"

#include <exception>
#include <ostream>

#include "datasets/SdfData.h"
#include "export/PluExport.h"
#include "export/PluList.h"
#include "export/Transfer.h"
#include "platform/sysutils/FileUtils.h"
#include "settings/Settings.h"

namespace {

int Fail(std::ostream& err, const std::string& text, int status = kExitFailure) {
  err << "kelvaro-cli: " << text << '\n';
  return status;
}

// Runs a command body; any error becomes its one line on err.
template <typename Body>
int Guarded(std::ostream& err, Body body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Fail(err, e.what());
  }
}

}  // namespace

int ExportCommand(const std::string& csvPath, bool send, std::ostream& err) {
  return Guarded(err, [&] {
    {
      TSdfDataSet list;
      SetUpPluList(list);
      list.SetFileName(csvPath);
      list.Open();
      WritePluDat(list);
    }
    if (!send) return kExitOk;
    const TLaunchResult started = StartTransfer();
    if (started != TLaunchResult::Started) return Fail(err, TransferNotice(started), kExitNotSent);
    return kExitOk;
  });
}

int ExportConfiguredCommand(bool send, std::ostream& err) {
  const std::string csvPath = ReadCsvPath(SettingsFilePath());
  if (!FileExists(csvPath)) return Fail(err, "Dosya bulunamadi...");
  return ExportCommand(csvPath, send, err);
}

int ShowConfigCommand(std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    out << ReadCsvPath(SettingsFilePath()) << '\n';
    return kExitOk;
  });
}

int SetConfigCommand(const std::string& csvPath, std::ostream& err) {
  return Guarded(err, [&] {
    WriteCsvPath(SettingsFilePath(), csvPath);
    return kExitOk;
  });
}
