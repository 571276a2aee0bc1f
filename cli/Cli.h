// kelvaro-cli's command line: parses the arguments (without the program name) and runs the
// command they name, reading a list "-" from in. Returns the exit status (cli/Commands.h).
// Every command takes -h and --help, and refuses an option it does not know; "--" ends the
// options. When out cannot be written (a full disk, a closed descriptor), that is said on
// err and the status is kExitCannotWrite, whatever the command found.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/ListFile.h"

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, std::uint64_t maxListBytes = kMaxListBytes);
