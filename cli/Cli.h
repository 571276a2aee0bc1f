// kelvaro-cli's command line: parses the arguments (without the program name) and runs the
// command they name. Returns the exit status (see Commands.h).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The text of kelvaro-cli --help.
extern const std::string kCliHelp;
