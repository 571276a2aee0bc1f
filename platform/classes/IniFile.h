// TIniFile: a profile (INI) file of "[section]" headers and name=value lines, read and written
// the way the Windows profile functions treat such a file.
//
// Reading: section and key names compare without regard to the letter case of a to z; the
// characters of codes 0 to 32 around names and values are ignored; a line whose first
// non-blank character is ";" is a comment, and a line that is neither "[name]" nor name=value
// holds no key. Keys before the first header belong to no section. Only the first section of
// a name counts, and in it the first line of a key. Lines end at LF or CR LF. Values are bytes,
// passed through unchanged.
//
// Every call reads the file afresh and every write goes to disk at once: there is no cache to
// flush and nothing is held open between calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/sysutils/Exception.h"

// "Unable to write to %s" with the file's full path.
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  // The value of key ident in section, without the blanks around it and without one pair of
  // matching enclosing quotation marks (" or '), cut to 2047 bytes. "" when the key is present
  // with nothing after "=". def (cut likewise) when the file, the section or the key is
  // missing, or the file cannot be read. Never raises.
  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view def) const;

  // Sets key ident of section to value. Creates the file and the section (at the end) when
  // missing; a missing key is added after the section's last key. An existing key's line
  // becomes "name=value" in place, keeping the name as the file spells it. Every other byte
  // of the file stays as it was; the lines written end in CR LF. The file is replaced whole
  // (TSafeFileWriter), so it is either rewritten or untouched.
  // Raises EIniFileException "Unable to write to %s" (full path; then ": " and the system's
  // reason, where it gave one: "Unable to write to /x/Ayarlar.ini: Permission denied") when the
  // file cannot be read or written, or when the text would not read back as that one key: a CR or LF anywhere,
  // "=" in ident, "]" in section. The file then stays as it was.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);

 private:
  const std::string FFileName;
};
