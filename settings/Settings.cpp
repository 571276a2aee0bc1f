#include "settings/Settings.h"

#include "platform/classes/IniFile.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kCsvPathKey = "DY";
constexpr const char* kDefaultCsvPath = "PLU.CSV";

}  // namespace

std::string SettingsFilePath() { return ExtractFilePath(ProgramFileName()) + "Ayarlar.ini"; }

std::string ReadCsvPath(const std::string& iniPath) {
  return TIniFile(iniPath).ReadString(kSection, kCsvPathKey, kDefaultCsvPath);
}

void WriteCsvPath(const std::string& iniPath, const std::string& csvPath) {
  TIniFile(iniPath).WriteString(kSection, kCsvPathKey, csvPath);
}
