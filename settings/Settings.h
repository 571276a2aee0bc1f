// The settings file "Ayarlar.ini": section "Settings", key "DY", the path of the PLU CSV file
// (absolute, or relative to the current directory at the time it is used), and, when asked
// for, key "Kodlama", the code page that "PLUDAT" carries the list's text in.
//
// Where it lives. A program in a folder of its own (unpacked, the portable way) keeps the file
// beside its executable, as it always has; an installed program, whose folder the operator may
// not write, keeps it in the user's configuration folder instead. A setup marks its install
// with kInstallMarkFileName beside the programs: that copy uses the user's folder always, also
// where its folder happens to be writable (an elevated start, Wine), so that its settings never
// depend on how it was started. SettingsFolder() decides, and everything that reads or writes
// the settings, or keeps a file beside them, asks it.
//
// Each call opens the file, does its one read or write and lets go of it again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/Exception.h"

// The folder of the settings, ending in '/': ChooseSettingsFolder over the running executable's
// folder, the user's folder UserSettingsFolder() and DirectoryIsWritable. Files that belong
// with the settings lie here too. It never depends on the current directory.
std::string SettingsFolder();

// The settings file in use: SettingsFolder() + "Ayarlar.ini".
std::string SettingsFilePath();

// The user's own settings folder: UserApplicationFolder("Kelvaro"), i.e.
// "$XDG_CONFIG_HOME/kelvaro/", by default "~/.config/kelvaro/"; on Windows
// "%APPDATA%\Kelvaro\". It need not exist yet: the first write creates it.
std::string UserSettingsFolder();

// The file that the Windows setup puts beside the installed programs (its content is not read).
inline constexpr const char* kInstallMarkFileName = "Kelvaro.installed";

// The decision itself, its inputs given: userFolder when programFolder (ending in '/') holds
// kInstallMarkFileName, or is unknown (""); else programFolder when "Ayarlar.ini" is there or
// mayWrite(programFolder) says that folder may be written; else userFolder.
std::string ChooseSettingsFolder(const std::string& programFolder, const std::string& userFolder,
                                 const std::function<bool(const std::string&)>& mayWrite);

// The stored CSV path, as the profile reader gives it (blanks and one pair of enclosing quotes
// removed, at most 2047 bytes); "" when the key holds nothing; "PLU.CSV" when the file, the
// section or the key is missing.
// A file that is there but cannot be read (its rights, a folder, a named pipe or a device in
// its place, larger than kMaxSettingsBytes) is an error, not the default, which would quietly
// take another list: raises EFOpenError ("Cannot open file \"%s\". %s", the file's full path
// and the reason).
std::string ReadCsvPath(const std::string& iniPath);

// No settings file is larger; a larger one is refused unread.
inline constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t{1} << 20;

// Stores csvPath as it stands (not tested for existence), creating the file and the section
// when missing and keeping the rest of the file. When iniPath lies in UserSettingsFolder(),
// that folder (and its missing parents) is created first, private to the user.
// Raises EIniFileException "Unable to write to %s" (the file's full path); the file then stays
// as it was.
void WriteCsvPath(const std::string& iniPath, const std::string& csvPath);

// "Unknown Kodlama \"%s\" in %s: it takes bytes or windows-1254" (the value, the file's full
// path): a setting that says something else must not quietly send the list's bytes.
class ESettingsValueError : public Exception {
 public:
  using Exception::Exception;
};

// The stored "Kodlama": TTextEncoding::Bytes (the list's bytes as they stand) when the file,
// the section or the key is missing, or the key holds nothing; else the encoding it names
// (TextEncodingByName: "bytes", "windows-1254"). Raises ESettingsValueError for any other
// value, and EFOpenError as ReadCsvPath does for a file that cannot be read.
TTextEncoding ReadEncoding(const std::string& iniPath);

// Stores encoding as "Kodlama" (its TextEncodingName), as WriteCsvPath stores the path, with
// its failures.
void WriteEncoding(const std::string& iniPath, TTextEncoding encoding);
