// What kelvaro-cli says about itself: its help, whole or for one command, and its version.
#pragma once

#include <string>

// kelvaro-cli --help: every command, the list's sources, the check's rules, the exit statuses.
extern const std::string kCliHelp;

// kelvaro-cli COMMAND --help, for "export", "show", "check", "diff", "history" and "config":
// the command's usage and options, with what it shares with the others. "" for any other name.
std::string CommandHelp(const std::string& command);

// "kelvaro-cli 1.0.0": the project's version.
std::string VersionText();
