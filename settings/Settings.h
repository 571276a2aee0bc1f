// The settings file "Ayarlar.ini" beside the program and its one key: section "Settings", key
// "DY", the path of the PLU CSV file (absolute, or relative to the current directory at the
// time it is used).
//
// Each call opens the file, does its one read or write and lets go of it again.
#pragma once

#include <string>

// The settings file: "Ayarlar.ini" in the directory of the running executable. It never
// depends on the current directory. The one place where that location is computed.
std::string SettingsFilePath();

// The stored CSV path, as the profile reader gives it (blanks and one pair of enclosing quotes
// removed, at most 2047 bytes); "" when the key holds nothing; "PLU.CSV" when the file, the
// section or the key is missing, or the file cannot be read. Never raises.
std::string ReadCsvPath(const std::string& iniPath);

// Stores csvPath as it stands (not tested for existence), creating the file and the section
// when missing and keeping the rest of the file.
// Raises EIniFileException "Unable to write to %s" (the file's full path); the file then stays
// as it was.
void WriteCsvPath(const std::string& iniPath, const std::string& csvPath);
