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

// A command's arguments after its name: the options it knows, anywhere before "--", and the
// rest in order ("-" among them, the list from standard input).
struct TArguments {
  std::vector<std::string> Flags;  // as given, each once
  std::optional<int> Limit;        // --limit N, --limit=N
  std::vector<std::string> Operands;
  bool Help = false;
  bool Has(const char* flag) const {
    return std::find(Flags.begin(), Flags.end(), flag) != Flags.end();
  }
};

// Parses args[1...] for a command that knows the flags given and, with takesLimit, --limit.
// Returns the usage problem, "" when there is none.
std::string Parse(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                  bool takesLimit, TArguments& parsed) {
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.Operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (IsHelp(arg)) {
      parsed.Help = true;
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      if (!parsed.Has(arg.c_str())) parsed.Flags.push_back(arg);
    } else if (takesLimit && (arg == "--limit" || arg.rfind("--limit=", 0) == 0)) {
      std::string value;
      if (arg != "--limit") {
        value = arg.substr(8);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return "--limit takes a number";
      }
      int limit = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), limit);
      if (value.empty() || error != std::errc() || end != value.data() + value.size() || limit < 0)
        return "--limit takes a whole number, not '" + value + "'";
      parsed.Limit = limit;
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
  return {parsed.Has("--errors-only"), parsed.Limit.value_or(-1)};
}

int RunExport(const TArguments& parsed, const TCliIo& io) {
  const TExportOptions options{parsed.Has("--send"), parsed.Has("--check"), LimitsOf(parsed)};
  if (!options.Check && (parsed.Has("--errors-only") || parsed.Limit))
    return Usage(io.Err, "--errors-only and --limit go with --check");
  return ExportCommand(io, ListOf(parsed), options);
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
  bool TakesLimit;
  bool TakesList;  // its one operand at most
  int (*Run)(const TArguments&, const TCliIo&);
};

const TCommand kCommands[] = {
    {"export", {"--send", "--check", "--errors-only"}, true, true, RunExport},
    {"show", {}, false, true, RunShow},
    {"check", {"--errors-only"}, true, true, RunCheck},
    {"config", {"--file"}, false, false, RunConfig},
};

// Parses the command's arguments, then gives its help or runs it.
int Run(const TCommand& command, const std::vector<std::string>& args, const TCliIo& io) {
  TArguments parsed;
  if (const std::string problem = Parse(args, command.Flags, command.TakesLimit, parsed);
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
  if (text.empty()) return Usage(io.Err, "help takes one command: export, show, check or config");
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
