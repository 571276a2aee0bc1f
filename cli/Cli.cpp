#include "cli/Cli.h"

#include <optional>
#include <ostream>

#include "cli/Commands.h"
#include "plu/PluCheck.h"

const std::string kCliHelp =
    "Usage: kelvaro-cli export [CSV] [--check] [--send]\n"
    "       kelvaro-cli show [CSV]\n"
    "       kelvaro-cli check [CSV]\n"
    "       kelvaro-cli config [set PATH | --file]\n"
    "\n"
    "Turns a PLU list (21 comma-separated columns, no title line) into the DIGI scale file\n"
    "\"PLUDAT\", as the Kelvaro window does.\n"
    "\n"
    "  export CSV          write PLUDAT in the current directory from the list CSV\n"
    "  export              the same from the configured list (see config)\n"
    "  --check             check the list first (as check does); its findings and summary go\n"
    "                      to stderr, and on any error nothing is written or sent (exit 1)\n"
    "  --send              after PLUDAT is written, start gonder.bat, looked for in the\n"
    "                      program's directory, the current directory, then PATH; it runs\n"
    "                      in the current directory and is not waited for\n"
    "  show [CSV]          print the list as the window shows it: the columns Sıra No, Adı,\n"
    "                      Flag, UrunKodu and Fiyatı (the price in lira, with the decimal\n"
    "                      separator of LC_ALL, LC_NUMERIC or LANG), aligned, text as UTF-8\n"
    "  check [CSV]         report what PLUDAT would carry wrongly, one line per finding with\n"
    "                      the line number in the file, then a summary line; on stdout\n"
    "  config              print the configured list's path, kept in Ayarlar.ini\n"
    "  config set PATH     store PATH as the configured list; a relative path counts from\n"
    "                      the current directory at the time of the export\n"
    "  config --file       print which Ayarlar.ini is in use: the one beside the program\n"
    "                      when it is there or that folder may be written, else the one in\n"
    "                      $XDG_CONFIG_HOME/kelvaro/ (by default ~/.config/kelvaro/)\n"
    "  -h, --help          show this text\n"
    "\n" +
    std::string(kPluCheckRulesText) +
    "\n"
    "Exit status of export, show and config: 0 done; 1 failed (an old PLUDAT then stays as\n"
    "it was); 2 usage error; 3 PLUDAT written but gonder.bat missing or not started.\n"
    "Exit status of check: 0 clean; 1 warnings only; 2 errors, or the list could not be read,\n"
    "or a usage error.\n";

namespace {

int Usage(std::ostream& err, const std::string& problem) {
  err << "kelvaro-cli: " << problem << "\nTry 'kelvaro-cli --help'.\n";
  return kExitUsage;
}

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool send = false;
  bool check = false;
  bool optionsEnded = false;
  std::optional<std::string> csvPath;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--send") {
      send = true;
    } else if (!optionsEnded && arg == "--check") {
      check = true;
    } else if (!optionsEnded && IsHelp(arg)) {
      out << kCliHelp;
      return kExitOk;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return Usage(err, "unknown option '" + arg + "'");
    } else if (csvPath) {
      return Usage(err, "export takes one CSV file");
    } else {
      csvPath = arg;
    }
  }
  return csvPath ? ExportCommand(*csvPath, send, check, err)
                 : ExportConfiguredCommand(send, check, err);
}

// show and check: one optional CSV, else the configured list. failure is the command's status
// when the configured list is not there; a usage error is kExitUsage for both (for check it is
// the same 2 as its errors).
int RunListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   int (*command)(const std::string&, std::ostream&, std::ostream&), int failure) {
  if (args.size() == 2 && IsHelp(args[1])) {
    out << kCliHelp;
    return kExitOk;
  }
  if (args.size() > 2) return Usage(err, args[0] + " takes one CSV file");
  if (args.size() == 2) return command(args[1], out, err);
  const std::string csvPath = ConfiguredListPath(err);
  return csvPath.empty() ? failure : command(csvPath, out, err);
}

int RunConfig(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1) return ShowConfigCommand(out, err);
  if (args[1] == "--file" && args.size() == 2) return ShowConfigFileCommand(out);
  if (args[1] == "--file") return Usage(err, "config --file takes nothing more");
  if (args[1] == "set" && args.size() == 3) return SetConfigCommand(args[2], err);
  if (args[1] == "set") return Usage(err, "config set takes one PATH");
  return Usage(err, "unknown config command '" + args[1] + "'");
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no command");
  const std::string& command = args[0];
  if (IsHelp(command) || command == "help") {
    out << kCliHelp;
    return kExitOk;
  }
  if (command == "export") return RunExport(args, out, err);
  if (command == "config") return RunConfig(args, out, err);
  if (command == "show") return RunListCommand(args, out, err, ShowCommand, kExitFailure);
  if (command == "check") return RunListCommand(args, out, err, CheckCommand, kExitCheckErrors);
  return Usage(err, "unknown command '" + command + "'");
}
