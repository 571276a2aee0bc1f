// The program launch: starts a batch file the way the platform's WinExec does, on Linux.
//
// A batch file is a /bin/sh script. It is looked for in the program's own directory, then in
// the current directory, then in each directory of PATH, and runs with the caller's current
// directory as its working directory. It runs detached: the caller neither waits for it nor
// watches it, and no zombie process is left behind.
#pragma once

#include <string>

enum class TLaunchResult {
  Started,      // /bin/sh is running the batch file
  NotFound,     // no such file along the search path
  CannotStart,  // found, but unreadable, or the process could not be created or executed
};

// The full path of the batch file name, or "" when there is none. A name with a '/' is taken
// as it stands (relative to the current directory) and not searched for. Directories do not
// count as files.
std::string FindBatchFile(const std::string& name);

// Starts the batch file named by commandLine (a file name, without arguments) and returns at
// once, as soon as it is known whether /bin/sh could be executed.
TLaunchResult WinExec(const std::string& commandLine);
