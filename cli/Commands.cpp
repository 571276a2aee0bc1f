#include "cli/Commands.h"

#include <exception>
#include <ostream>
#include <string_view>

#include "cli/PluShow.h"
#include "datasets/SdfData.h"
#include "platform/sysutils/DecimalSeparator.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/PluCheck.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"
#include "plu/Transfer.h"
#include "settings/Settings.h"

namespace {

int Fail(std::ostream& err, const std::string& text, int status = kExitFailure) {
  err << "kelvaro-cli: " << text << '\n';
  return status;
}

// Runs a command body; any error becomes its one line on err.
template <typename Body>
int Guarded(std::ostream& err, Body body, int failure = kExitFailure) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Fail(err, e.what(), failure);
  }
}

// Opens the PLU list csvPath with the window's settings.
TPluListFields OpenList(TSdfDataSet& list, const std::string& csvPath) {
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(csvPath);
  list.Open();
  return fields;
}

}  // namespace

int ExportCommand(const std::string& csvPath, bool send, bool check, std::ostream& err) {
  return Guarded(err, [&] {
    {
      TSdfDataSet list;
      const TPluListFields fields = OpenList(list, csvPath);
      if (check) {
        // The list as read once: what is checked is what goes out. The findings reach err in
        // blocks, as err is mostly unbuffered and a list may have many.
        std::string findings;
        const TCheckSummary summary = CheckPluList(list, fields, [&](const TFinding& f) {
          findings += FindingLine(f) + '\n';
          if (findings.size() < 65536) return;
          err << findings;
          findings.clear();
        });
        err << findings;
        if (summary.Errors() + summary.Warnings() > 0) err << SummaryLine(summary) << '\n';
        if (summary.Errors() > 0) return Fail(err, "the list has errors: PLUDAT is not written");
      }
      WritePluDat(list);
    }
    if (!send) return kExitOk;
    const TLaunchResult started = StartTransfer();
    if (started != TLaunchResult::Started) return Fail(err, TransferNotice(started), kExitNotSent);
    return kExitOk;
  });
}

std::string ConfiguredListPath(std::ostream& err) {
  std::string csvPath = ReadCsvPath(SettingsFilePath());
  if (FileExists(csvPath)) return csvPath;
  Fail(err, kPluListNotFoundText);
  return {};
}

int ExportConfiguredCommand(bool send, bool check, std::ostream& err) {
  const std::string csvPath = ConfiguredListPath(err);
  return csvPath.empty() ? kExitFailure : ExportCommand(csvPath, send, check, err);
}

int ShowCommand(const std::string& csvPath, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TSdfDataSet list;
    const TPluListFields fields = OpenList(list, csvPath);
    ShowPluList(list, fields, UserDecimalSeparator(), out);
    return kExitOk;
  });
}

int CheckCommand(const std::string& csvPath, std::ostream& out, std::ostream& err) {
  return Guarded(
      err,
      [&] {
        TSdfDataSet list;
        const TPluListFields fields = OpenList(list, csvPath);
        const TCheckSummary summary =
            CheckPluList(list, fields, [&](const TFinding& f) { out << FindingLine(f) << '\n'; });
        out << SummaryLine(summary) << '\n';
        if (summary.Errors() > 0) return kExitCheckErrors;
        return summary.Warnings() > 0 ? kExitCheckWarnings : kExitCheckClean;
      },
      kExitCheckErrors);
}

int ShowConfigCommand(std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    out << ReadCsvPath(SettingsFilePath()) << '\n';
    return kExitOk;
  });
}

int ShowConfigFileCommand(std::ostream& out) {
  out << SettingsFilePath() << '\n';
  return kExitOk;
}

int SetConfigCommand(const std::string& csvPath, std::ostream& err) {
  return Guarded(err, [&] {
    WriteCsvPath(SettingsFilePath(), csvPath);
    return kExitOk;
  });
}
