// The program launch: starts a batch file the way the platform's WinExec does.
//
// A batch file is a /bin/sh script on Linux and a cmd.exe one on Windows. It is looked for in
// the program's own directory, then in the current directory, then in each directory of PATH
// (split at ':', on Windows at ';'), and runs with the caller's current directory as its
// working directory. It runs detached: the caller neither waits for it nor watches it, and no
// zombie process is left behind.
#pragma once

#include <string>

enum class TLaunchResult {
  Started,      // /bin/sh (cmd.exe) is running the batch file
  NotFound,     // no such file along the search path
  CannotStart,  // found, but unreadable, or the process could not be created or executed
};

// The full path of the batch file name, or "" when there is none. A name with a '/' (on
// Windows also '\' or ':') is taken as it stands (relative to the current directory) and not
// searched for. Directories do not count as files.
std::string FindBatchFile(const std::string& name);

// Starts the batch file named by commandLine (a file name, without arguments) and returns at
// once, as soon as it is known whether /bin/sh (cmd.exe) could be executed.
TLaunchResult WinExec(const std::string& commandLine);
