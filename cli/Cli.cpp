#include "cli/Cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <ostream>

#include "cli/Commands.h"
#include "cli/Help.h"
#include "platform/sysutils/FileUtils.h"

namespace {

int Usage(std::ostream& err, const std::string& problem) {
  err << "kelvaro-cli: " << problem << "\nTry 'kelvaro-cli --help'.\n";
  return kExitUsage;
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// What history shows without -n.
constexpr int kHistoryLines = 10;

// A command's arguments after its name: the options it knows, anywhere before "--", and the
// rest in order ("-" among them, the list from standard input).
struct TArguments {
  std::vector<std::string> Flags;  // as given, each once
  std::optional<int> Number;       // the command's number option: --limit N, -n N
  std::vector<std::string> Operands;
  bool Help = false;
  bool Has(const char* flag) const {
    return std::find(Flags.begin(), Flags.end(), flag) != Flags.end();
  }
};

// The value of the number option named option in args[i] ("--limit N", "--limit=N"; for a
// short one "-n N", "-nN"), moving i past it; none when args[i] is no such option. Sets
// problem when the value is missing or no whole number.
std::optional<int> NumberOption(const std::vector<std::string>& args, std::size_t& i,
                                const std::string& option, std::string& problem) {
  const std::string& arg = args[i];
  const bool isShort = option.size() == 2;
  std::string value;
  if (arg == option) {
    if (i + 1 == args.size()) {
      problem = option + " takes a number";
      return 0;
    }
    value = args[++i];
  } else if (arg.rfind(isShort ? option : option + "=", 0) == 0) {
    value = arg.substr(option.size() + (isShort ? 0 : 1));
  } else {
    return std::nullopt;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < 0)
    problem = option + " takes a whole number, not '" + value + "'";
  return number;
}

// Parses args[1...] for a command that knows the flags given and the number option named
// numberOption (none when empty). Returns the usage problem, "" when there is none.
std::string Parse(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                  const std::string& numberOption, TArguments& parsed) {
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string problem;
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.Operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (IsHelp(arg)) {
      parsed.Help = true;
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      if (!parsed.Has(arg.c_str())) parsed.Flags.push_back(arg);
    } else if (const std::optional<int> number =
                   numberOption.empty() ? std::nullopt
                                        : NumberOption(args, i, numberOption, problem)) {
      if (!problem.empty()) return problem;
      parsed.Number = number;
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  return "";
}

// The list a command names: none (the configured one), a file, or "-".
std::optional<TListSource> ListOf(const TArguments& parsed) {
  if (parsed.Operands.empty()) return std::nullopt;
  const std::string& operand = parsed.Operands[0];
  return operand == "-" ? TListSource{true, ""} : TListSource{false, operand};
}

TFindingLimits LimitsOf(const TArguments& parsed) {
  return {parsed.Has("--errors-only"), parsed.Number.value_or(-1)};
}

int RunExport(const TArguments& parsed, const TCliIo& io) {
  const TExportOptions options{parsed.Has("--send"), parsed.Has("--check"), LimitsOf(parsed),
                               parsed.Has("--wait")};
  if (!options.Check && (parsed.Has("--errors-only") || parsed.Number))
    return Usage(io.Err, "--errors-only and --limit go with --check");
  if (options.Wait && !options.Send) return Usage(io.Err, "--wait goes with --send");
  return ExportCommand(io, ListOf(parsed), options);
}

int RunHistory(const TArguments& parsed, const TCliIo& io) {
  if (!parsed.Operands.empty()) return Usage(io.Err, "history takes no file: -n N at most");
  return HistoryCommand(io, static_cast<std::size_t>(parsed.Number.value_or(kHistoryLines)));
}

int RunDiff(const TArguments& parsed, const TCliIo& io) {
  return DiffCommand(io, ListOf(parsed), parsed.Has("--tsv"));
}

int RunShow(const TArguments& parsed, const TCliIo& io) { return ShowCommand(io, ListOf(parsed)); }

int RunCheck(const TArguments& parsed, const TCliIo& io) {
  return CheckCommand(io, ListOf(parsed), LimitsOf(parsed));
}

int RunConfig(const TArguments& parsed, const TCliIo& io) {
  const std::vector<std::string>& words = parsed.Operands;
  if (parsed.Has("--file"))
    return words.empty() ? ShowConfigFileCommand(io)
                         : Usage(io.Err, "config --file takes nothing more");
  if (words.empty()) return ShowConfigCommand(io);
  if (words[0] == "set" && words.size() == 2) return SetConfigCommand(io, words[1]);
  if (words[0] == "set") return Usage(io.Err, "config set takes one PATH");
  return Usage(io.Err, "unknown config command '" + words[0] + "'");
}

struct TCommand {
  const char* Name;
  std::vector<std::string> Flags;
  std::string NumberOption;  // "" none
  bool TakesList;            // its one operand at most
  int (*Run)(const TArguments&, const TCliIo&);
};

const TCommand kCommands[] = {
    {"export", {"--send", "--check", "--errors-only", "--wait"}, "--limit", true, RunExport},
    {"show", {}, "", true, RunShow},
    {"check", {"--errors-only"}, "--limit", true, RunCheck},
    {"diff", {"--tsv"}, "", true, RunDiff},
    {"history", {}, "-n", false, RunHistory},
    {"config", {"--file"}, "", false, RunConfig},
};

// Parses the command's arguments, then gives its help or runs it.
int Run(const TCommand& command, const std::vector<std::string>& args, const TCliIo& io) {
  TArguments parsed;
  if (const std::string problem = Parse(args, command.Flags, command.NumberOption, parsed);
      !problem.empty())
    return Usage(io.Err, problem);
  if (parsed.Help) {
    io.Out << CommandHelp(command.Name);
    return kExitOk;
  }
  if (command.TakesList && parsed.Operands.size() > 1)
    return Usage(io.Err, std::string(command.Name) + " takes one CSV file");
  return command.Run(parsed, io);
}

int RunHelp(const std::vector<std::string>& args, const TCliIo& io) {
  if (args.size() == 1) {
    io.Out << kCliHelp;
    return kExitOk;
  }
  const std::string text = args.size() == 2 ? CommandHelp(args[1]) : "";
  if (text.empty())
    return Usage(io.Err, "help takes one command: export, show, check, diff, history or config");
  io.Out << text;
  return kExitOk;
}

int RunCommand(const std::vector<std::string>& args, const TCliIo& io) {
  if (args.empty()) return Usage(io.Err, "no command");
  const std::string& command = args[0];
  if (IsHelp(command) || command == "help") return RunHelp(args, io);
  if (command == "-V" || command == "--version") {
    if (args.size() > 1) return Usage(io.Err, command + " takes nothing more");
    io.Out << VersionText();
    return kExitOk;
  }
  for (const TCommand& c : kCommands)
    if (command == c.Name) return Run(c, args, io);
  if (!command.empty() && command[0] == '-')
    return Usage(io.Err, "unknown option '" + command + "'");
  return Usage(io.Err, "unknown command '" + command + "'");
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
  err << "kelvaro-cli: the output cannot be written"
      << (error != 0 ? ": " + SysErrorMessage(error) : std::string()) << '\n';
  return kExitCannotWrite;
}
