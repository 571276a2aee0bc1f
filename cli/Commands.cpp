#include "cli/Commands.h"

#include <exception>
#include <ostream>
#include <string_view>
#include <unordered_map>

#include "datasets/SdfData.h"
#include "export/PluExport.h"
#include "export/PluList.h"
#include "export/PriceText.h"
#include "export/Transfer.h"
#include "platform/sysutils/Exception.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/sysutils/StrUtils.h"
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

// Opens the PLU list csvPath with the window's settings.
TPluListFields OpenList(TSdfDataSet& list, const std::string& csvPath) {
  const TPluListFields fields = SetUpPluList(list);
  list.SetFileName(csvPath);
  list.Open();
  return fields;
}

bool IsWholeNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

int ExportCommand(const std::string& csvPath, bool send, std::ostream& err) {
  return Guarded(err, [&] {
    {
      TSdfDataSet list;
      OpenList(list, csvPath);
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
  Fail(err, "Dosya bulunamadi...");
  return {};
}

int ExportConfiguredCommand(bool send, std::ostream& err) {
  const std::string csvPath = ConfiguredListPath(err);
  return csvPath.empty() ? kExitFailure : ExportCommand(csvPath, send, err);
}

int ShowCommand(const std::string& csvPath, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TSdfDataSet list;
    const TPluListFields f = OpenList(list, csvPath);
    for (list.First(); !list.Eof(); list.Next()) {
      const std::string price = f.Field6.AsString();
      std::string shown;
      try {
        shown = PriceDisplayText(price, ".");
      } catch (const EConvertError&) {
        shown = price;
      }
      out << f.Field1.AsString() << '\t' << f.Field2.AsString() << '\t' << f.Field8.AsString()
          << '\t' << f.Field4.AsString() << '\t' << shown << '\n';
    }
    return kExitOk;
  });
}

int CheckCommand(const std::string& csvPath, std::ostream& out, std::ostream& err) {
  return Guarded(err, [&] {
    TSdfDataSet list;
    const TPluListFields f = OpenList(list, csvPath);
    std::unordered_map<std::string, int> firstWithCode;
    int records = 0, findings = 0;
    const auto report = [&](const std::string& text) {
      out << "record " << records << ": " << text << '\n';
      ++findings;
    };
    // The values as the export writes them: trimmed of the codes 0 to 32 at both ends.
    for (list.First(); !list.Eof(); list.Next()) {
      ++records;
      const std::string code = Trim(f.Field4.AsString());
      const std::string price = Trim(f.Field6.AsString());
      const std::string name = Trim(f.Field2.AsString());
      if (code.empty()) {
        report("no product code");
      } else if (const auto [at, isNew] = firstWithCode.emplace(code, records); !isNew) {
        report("product code " + code + " is also in record " + std::to_string(at->second));
      }
      if (price.empty())
        report("no price");
      else if (!IsWholeNumber(price))
        report("price \"" + price + "\" is not a whole number of kurus");
      if (name.size() > kPluNameLength)
        report("name \"" + name + "\" is cut to \"" + name.substr(0, kPluNameLength) + "\"");
    }
    out << records << " records, " << findings << (findings == 1 ? " finding" : " findings")
        << '\n';
    return findings == 0 ? kExitOk : kExitFindings;
  });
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
