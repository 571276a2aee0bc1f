#include "cli/Cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <ostream>

#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Help.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/Texts.h"

namespace {

// The value of the option named option in args[i] ("--limit N", "--limit=N"; for a short one
// "-n N", "-nN"), moving i past it; none when args[i] is no such option. Sets problem when
// the value is missing (what: what it takes).
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       const std::string& option, const char* what,
                                       std::string& problem) {
  const std::string& arg = args[i];
  const bool isShort = option.size() == 2;
  if (arg == option) {
    if (i + 1 == args.size()) {
      problem = option + " takes " + what;
      return "";
    }
    return args[++i];
  }
  if (arg.rfind(isShort ? option : option + "=", 0) == 0)
    return arg.substr(option.size() + (isShort ? 0 : 1));
  return std::nullopt;
}

// The value of the number option named option in args[i], as OptionValue finds it. Sets
// problem when the value is missing or no whole number.
std::optional<int> NumberOption(const std::vector<std::string>& args, std::size_t& i,
                                const std::string& option, std::string& problem) {
  const std::optional<std::string> given = OptionValue(args, i, option, "a number", problem);
  if (!given) return std::nullopt;
  if (!problem.empty()) return 0;
  const std::string& value = *given;
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 0)
    problem = option + " takes a whole number, not '" + value + "'";
  return number;
}

// The options of command, from the option table: its flags, its number option (at most one;
// "" when it has none) and its text options.
struct TCommandOptions {
  std::vector<std::string> Flags;
  std::string NumberOption;
  std::vector<const TCliOption*> TextOptions;
};

TCommandOptions OptionsOf(const TCliCommand& command) {
  TCommandOptions options;
  for (const TCliOption& option : CliOptions()) {
    if (std::find(option.Commands.begin(), option.Commands.end(), command.Name) ==
        option.Commands.end())
      continue;
    if (option.TakesText)
      options.TextOptions.push_back(&option);
    else if (option.Argument)
      options.NumberOption = option.Name;
    else
      options.Flags.push_back(option.Name);
  }
  return options;
}

// Parses args[1...] for command. Returns the usage problem, "" when there is none.
std::string Parse(const std::vector<std::string>& args, const TCliCommand& command,
                  TArguments& parsed) {
  const TCommandOptions options = OptionsOf(command);
  const std::vector<std::string>& flags = options.Flags;
  bool optionsEnded = false;
  // Whether args[i] is one of the text options, its value then taken into parsed.
  const auto textOption = [&](std::size_t& i, std::string& problem) {
    for (const TCliOption* option : options.TextOptions) {
      const std::string takes = std::string("a ") + option->Argument;
      if (const std::optional<std::string> value =
              OptionValue(args, i, option->Name, takes.c_str(), problem)) {
        parsed.Texts[option->Name] = *value;
        return true;
      }
    }
    return false;
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string problem;
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.Operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (kHelpOption.Is(arg)) {
      parsed.Help = true;
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      if (!parsed.Has(arg.c_str())) parsed.Flags.push_back(arg);
    } else if (textOption(i, problem)) {
      if (!problem.empty()) return problem;
    } else if (const std::optional<int> number =
                   options.NumberOption.empty()
                       ? std::nullopt
                       : NumberOption(args, i, options.NumberOption, problem)) {
      if (!problem.empty()) return problem;
      parsed.Number = number;
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  return "";
}

// Parses the command's arguments, then gives its help or runs it.
int Run(const TCliCommand& command, const std::vector<std::string>& args, const TCliIo& io) {
  TArguments parsed;
  if (const std::string problem = Parse(args, command, parsed); !problem.empty())
    return UsageError(io.Err, problem);
  if (parsed.Help) {
    io.Out << CommandHelp(command.Name);
    return kExitOk;
  }
  if (command.TakesList && parsed.Operands.size() > 1)
    return UsageError(io.Err, std::string(command.Name) + " takes one CSV file");
  return command.Run(parsed, io);
}

// "export, show, check, diff, history or config".
std::string CommandNames() {
  std::string names;
  const std::vector<TCliCommand>& commands = CliCommands();
  for (std::size_t i = 0; i < commands.size(); ++i)
    names += (i == 0                     ? ""
              : i + 1 == commands.size() ? " or "
                                         : ", ") +
             std::string(commands[i].Name);
  return names;
}

int RunHelp(const std::vector<std::string>& args, const TCliIo& io) {
  if (args.size() == 1) {
    io.Out << kCliHelp;
    return kExitOk;
  }
  const std::string text = args.size() == 2 ? CommandHelp(args[1]) : "";
  if (text.empty()) return UsageError(io.Err, "help takes one command: " + CommandNames());
  io.Out << text;
  return kExitOk;
}

int RunCommand(const std::vector<std::string>& args, const TCliIo& io) {
  if (args.empty()) return UsageError(io.Err, "no command");
  const std::string& command = args[0];
  if (kHelpOption.Is(command) || command == "help") return RunHelp(args, io);
  if (kVersionOption.Is(command)) {
    if (args.size() > 1) return UsageError(io.Err, command + " takes nothing more");
    io.Out << VersionText();
    return kExitOk;
  }
  for (const TCliCommand& c : CliCommands())
    if (command == c.Name) return Run(c, args, io);
  if (!command.empty() && command[0] == '-')
    return UsageError(io.Err, "unknown option '" + command + "'");
  return UsageError(io.Err, "unknown command '" + command + "'");
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, std::uint64_t maxListBytes) {
  const TCliIo io{in, out, err, maxListBytes};
  const int status = RunCommand(args, io);
  // What could not be written is lost to the reader, whatever the command found: a report
  // cut short must not pass for a whole one. The error number is the failed write's when the
  // flush made it.
  errno = 0;
  out.flush();
  if (out) return status;
  const int error = errno;
  err << "kelvaro-cli: " << Says(TText::CliOutputNotWritten)
      << (error != 0 ? ": " + SysErrorMessage(error) : std::string()) << '\n';
  return kExitCannotWrite;
}
