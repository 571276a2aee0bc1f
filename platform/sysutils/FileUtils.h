// File tests and names, as the platform offers them.
#pragma once

#include <string>

// True when path names an existing file that is not a directory (links are followed).
bool FileExists(const std::string& path);

// The absolute form of path, taken from the current directory when relative; "." and ".."
// parts are resolved by name only (the file need not exist).
std::string ExpandFileName(const std::string& path);

// Makes path an empty file when no file of that name exists; an existing file is left as it
// is. Returns 0, or the errno of the failure (for SysErrorMessage).
int CreateFileIfAbsent(const std::string& path);

// The running program's full file name (the platform's ParamStr(0)).
std::string ProgramFileName();

// The directory part of a file name, up to and including its last '/' (on Windows its last
// '\', '/' or ':'), "" when it has none.
std::string ExtractFilePath(const std::string& fileName);

// The C runtime's text for an errno number, e.g. "No such file or directory".
std::string SysErrorMessage(int errorNumber);
