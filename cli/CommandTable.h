// kelvaro-cli's commands and options, each declared once: what the parser knows (cli/Cli.cpp)
// and what the help says (cli/Help.cpp) are both made from these rows. A new option is one
// row in CliOptions(); a new command one row in CliCommands() and the function it runs.
#pragma once

#include <algorithm>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TCliIo;

// A command's arguments after its name: the options it knows, anywhere before "--", and the
// rest in order ("-" among them, the list from standard input).
struct TArguments {
  std::vector<std::string> Flags;  // as given, each once
  std::optional<int> Number;       // the command's number option: --limit N, -n N
  std::map<std::string, std::string> Texts;  // the text options given, by name: the last value
  std::vector<std::string> Operands;
  bool Help = false;
  bool Has(const char* flag) const {
    return std::find(Flags.begin(), Flags.end(), flag) != Flags.end();
  }
};

// One item of the help: "  " and its label in 20 columns, then its text; each later line of
// the text ("\n") goes on at column 22.
struct THelpItem {
  const char* Label;
  const char* Text;
};

struct TCliOption {
  const char* Name;                   // "--send", "-n"
  const char* Argument;               // its argument's name ("N", "NAME"); nullptr for a flag
  std::vector<std::string> Commands;  // the commands that take it
  // The command whose help gives it a line of its own (nullptr: its command's own lines say
  // it), and that line's text.
  const char* ListedUnder;
  const char* Help;
  bool TakesText = false;  // its argument is a text (TArguments::Texts), not the number
};

struct TCliCommand {
  const char* Name;
  const char* Usage;             // its synopsis, after "Usage: "
  std::vector<THelpItem> Items;  // its own lines in the help, before its options'
  bool TakesList;                // one CSV operand at most; the list's sources concern it
  bool ChecksList;               // the check's rules concern it
  int (*Run)(const TArguments& parsed, const TCliIo& io);
};

const std::vector<TCliCommand>& CliCommands();
const std::vector<TCliOption>& CliOptions();

// The options that every command and the program itself take, listed as "-h, --help".
struct TProgramOption {
  const char* Short;
  const char* Long;
  const char* Help;
  bool Is(const std::string& arg) const { return arg == Short || arg == Long; }
};
inline constexpr TProgramOption kHelpOption{"-h", "--help",
                                            "show this text; after a command, that command's help"};
inline constexpr TProgramOption kVersionOption{"-V", "--version", "show the program's version"};

// Says a usage error on err ("kelvaro-cli: PROBLEM" and where to find help) and returns
// kExitUsage.
int UsageError(std::ostream& err, const std::string& problem);
