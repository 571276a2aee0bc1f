// File tests and names, as the platform offers them.
#pragma once

#include <string>

// True when path names an existing file that is not a directory (links are followed).
bool FileExists(const std::string& path);

// The absolute form of path, taken from the current directory when relative; "." and ".."
// parts are resolved by name only (the file need not exist).
std::string ExpandFileName(const std::string& path);

// Makes path an empty file when no file of that name exists; an existing file is left as it
// is. Returns 0, or the system's error code (for SysErrorMessage).
int CreateFileIfAbsent(const std::string& path);

// The running program's full file name (the platform's ParamStr(0)).
std::string ProgramFileName();

// The directory part of a file name, up to and including its last '/' (on Windows its last
// '\', '/' or ':'), "" when it has none.
std::string ExtractFilePath(const std::string& fileName);

// The name of the file called name in the directory dir (with or without its last separator;
// "" is the current directory).
std::string InDirectory(const std::string& dir, const std::string& name);

// True when the running process may create files in the directory dir (its effective user
// and groups, as the system judges it: root may write almost anywhere, a read-only file system
// stops everyone; on Windows, whether a file can be made there). False when dir is missing or
// is no directory.
bool DirectoryIsWritable(const std::string& dir);

// Creates the directory dir and every missing parent, each with mode 0700 (less the umask): a
// folder of the user's own (on Windows with the rights its parent passes on). Each folder made
// is flushed to the disk in its parent (POSIX: fsync of the parent), so that a file then
// flushed inside it is not lost with its folder in a power cut. True when dir exists as a
// directory afterwards.
bool ForceDirectories(const std::string& dir);

// The user's own configuration folder, ending in '/': $XDG_CONFIG_HOME when it is an absolute
// path, otherwise ".config/" in the home directory ($HOME, else the account's entry). On
// Windows the roaming application data folder, ending in '\': %APPDATA% when it is an
// absolute path, else the one the system names for the user.
std::string UserConfigFolder();

// The folder of the application called name within UserConfigFolder(), ending in the
// separator: by the custom of each system "~/.config/kelvaro/" for "Kelvaro" on POSIX systems
// (in lower case), "%APPDATA%\Kelvaro\" on Windows.
std::string UserApplicationFolder(const std::string& name);

// The system's text for an error code, e.g. "No such file or directory": an errno value on
// POSIX systems, a GetLastError() one on Windows; and for this program's own codes below.
std::string SysErrorMessage(int errorNumber);

// Error codes of this program's own, which no system gives (both are negative), for the file
// calls that take only what a file of data is:
// the file is something other than a regular file (a named pipe, a device, a socket), which
// is neither read (it may never end, or wait for ever) nor replaced: "Not a regular file".
inline constexpr int kNotRegularFileError = -2;
// the file holds more than the read of it takes: "File too large".
inline constexpr int kFileTooLargeError = -3;
