#include "settings/Settings.h"

#include <filesystem>

#include "platform/classes/FileStream.h"
#include "platform/classes/IniFile.h"
#include "platform/sysutils/FileUtils.h"

namespace {

constexpr const char* kFileName = "Ayarlar.ini";
constexpr const char* kSection = "Settings";
constexpr const char* kCsvPathKey = "DY";
constexpr const char* kDefaultCsvPath = "PLU.CSV";
constexpr const char* kEncodingKey = "Kodlama";

}  // namespace

std::string ChooseSettingsFolder(const std::string& programFolder, const std::string& userFolder,
                                 const std::function<bool(const std::string&)>& mayWrite) {
  // A file already beside the program wins even when the folder is read-only: a technician
  // may have put one there for every user of the machine.
  // An unknown program folder ("") must not turn into the current directory.
  if (programFolder.empty()) return userFolder;
  if (FileExists(programFolder + kInstallMarkFileName)) return userFolder;
  if (FileExists(programFolder + kFileName) || mayWrite(programFolder)) return programFolder;
  return userFolder;
}

std::string UserSettingsFolder() { return UserApplicationFolder("Kelvaro"); }

std::string SettingsFolder() {
  return ChooseSettingsFolder(ExtractFilePath(ProgramFileName()), UserSettingsFolder(),
                              DirectoryIsWritable);
}

std::string SettingsFilePath() { return SettingsFolder() + kFileName; }

namespace {

// The value of key, def when the file (or the key) is missing.
std::string ReadKey(const std::string& iniPath, const char* key, const char* def) {
  // The profile reader takes an unreadable file for a missing one: only a missing one may
  // give the default. A link that leads nowhere counts as missing.
  std::error_code error;
  if (std::filesystem::status(iniPath, error).type() == std::filesystem::file_type::not_found)
    return def;
  static_cast<void>(ReadFileBytes(iniPath, kMaxSettingsBytes));  // raises why it cannot be read
  return TIniFile(iniPath).ReadString(kSection, key, def);
}

void WriteKey(const std::string& iniPath, const char* key, const std::string& value) {
  // Only the user's folder is made on demand; a missing program folder stays an error. When
  // the folder cannot be made, the write below fails with the file's name.
  const std::string folder = ExtractFilePath(iniPath);
  if (folder == UserSettingsFolder()) ForceDirectories(folder);
  TIniFile(iniPath).WriteString(kSection, key, value);
}

}  // namespace

std::string ReadCsvPath(const std::string& iniPath) {
  return ReadKey(iniPath, kCsvPathKey, kDefaultCsvPath);
}

void WriteCsvPath(const std::string& iniPath, const std::string& csvPath) {
  WriteKey(iniPath, kCsvPathKey, csvPath);
}

TTextEncoding ReadEncoding(const std::string& iniPath) {
  const std::string value = ReadKey(iniPath, kEncodingKey, "");
  if (value.empty()) return TTextEncoding::Bytes;
  if (const std::optional<TTextEncoding> encoding = TextEncodingByName(value)) return *encoding;
  throw ESettingsValueError("Unknown " + std::string(kEncodingKey) + " \"" + value + "\" in " +
                            ExpandFileName(iniPath) + ": it takes bytes or windows-1254");
}

void WriteEncoding(const std::string& iniPath, TTextEncoding encoding) {
  WriteKey(iniPath, kEncodingKey, TextEncodingName(encoding));
}
