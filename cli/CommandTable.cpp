/*
 * Turns parsed command-line arguments into calls of the command functions and holds the two tables
 * that describe commands and options. Control enters through the Run pointer of a command's row,
 * which leads to one of the small Run functions here. That function rejects option combinations
 * and words the command can't use, converts the rest into typed arguments and hands over to the
 * matching command function, whose exit status it returns unchanged. Usage errors end the run
 * before the command function is called, so by then no list has been opened and no setting
 * written.
 */
#include "cli/CommandTable.h"

#include <ostream>

#include "cli/Commands.h"

namespace {

// What history shows without -n.
constexpr int kHistoryLines = 10;

// The list a command names: none (the configured one), a file, or "-".
std::optional<TListSource> ListOf(const TArguments& parsed) {
  // No operand leaves the choice to the command function, which then looks up the configured path.
  if (parsed.Operands.empty()) return std::nullopt;
  const std::string& operand = parsed.Operands[0];
  // Only the exact operand "-" selects standard input, so a file of that name can still be reached
  // as "./-". The path stays empty for standard input.
  return operand == "-" ? TListSource{true, ""} : TListSource{false, operand};
}

TFindingLimits LimitsOf(const TArguments& parsed) {
  // The number is -1 only when none was given, so an explicit --limit 0 arrives as 0 and stays
  // distinct from no limit option.
  return {parsed.Has("--errors-only"), parsed.Number.value_or(-1)};
}

// The option's row, the lookup in Texts and the error message share this spelling; a second
// literal that differed would make the lookup miss the value without any error.
constexpr char kEncodingOption[] = "--encoding";

// The encoding named by --encoding into encoding (none when not given); false, with the usage
// error said, when it names none.
bool EncodingOf(const TArguments& parsed, const TCliIo& io, TEncodingArgument& encoding,
                int& status) {
  const auto given = parsed.Texts.find(kEncodingOption);
  // Not given counts as success and leaves encoding as the caller had it: empty, which the command
  // functions resolve to the configured encoding.
  if (given == parsed.Texts.end()) return true;
  encoding = TextEncodingByName(given->second);
  if (encoding) return true;
  // The std::string is needed because two character arrays can't be joined with +. status is
  // written only on this path, so callers may read it only after false.
  status = UsageError(io.Err, std::string(kEncodingOption) + " takes bytes or windows-1254, not '" +
                                  given->second + "'");
  return false;
}

int RunExport(const TArguments& parsed, const TCliIo& io) {
  // The values go by position into Send, Check, Limits, Wait and Encoding. Send and Check are both
  // bool, so swapping them would still compile.
  TExportOptions options{parsed.Has("--send"), parsed.Has("--check"), LimitsOf(parsed),
                         parsed.Has("--wait"), std::nullopt};
  if (int status = 0; !EncodingOf(parsed, io, options.Encoding, status)) return status;
  // Number is tested for presence, not value: export --limit 0 without --check is refused just as
  // --limit 5 is.
  if (!options.Check && (parsed.Has("--errors-only") || parsed.Number))
    return UsageError(io.Err, "--errors-only and --limit go with --check");
  if (options.Wait && !options.Send) return UsageError(io.Err, "--wait goes with --send");
  return ExportCommand(io, ListOf(parsed), options);
}

int RunHistory(const TArguments& parsed, const TCliIo& io) {
  if (!parsed.Operands.empty()) return UsageError(io.Err, "history takes no file: -n N at most");
  // Only a missing number becomes 10. An explicit -n 0 passes through as 0, which HistoryCommand
  // takes as all sends.
  return HistoryCommand(io, static_cast<std::size_t>(parsed.Number.value_or(kHistoryLines)));
}

int RunDiff(const TArguments& parsed, const TCliIo& io) {
  TEncodingArgument encoding;
  if (int status = 0; !EncodingOf(parsed, io, encoding, status)) return status;
  // An encoding still empty here means the configured one, so a plain diff compares the list as a
  // plain export would write it.
  return DiffCommand(io, ListOf(parsed), parsed.Has("--tsv"), encoding);
}

int RunShow(const TArguments& parsed, const TCliIo& io) { return ShowCommand(io, ListOf(parsed)); }

int RunCheck(const TArguments& parsed, const TCliIo& io) {
  TEncodingArgument encoding;
  if (int status = 0; !EncodingOf(parsed, io, encoding, status)) return status;
  // The limits restrict only the printed lines; the exit status comes from the summary's full
  // counts, so --errors-only still ends with the warnings status when there are only warnings.
  return CheckCommand(io, ListOf(parsed), LimitsOf(parsed), encoding);
}

int RunConfig(const TArguments& parsed, const TCliIo& io) {
  const std::vector<std::string>& words = parsed.Operands;
  // Tested before the words, so that config --file set X is refused instead of storing X.
  if (parsed.Has("--file"))
    return words.empty() ? ShowConfigFileCommand(io)
                         : UsageError(io.Err, "config --file takes nothing more");
  // Past this line words[0] exists, which the tests below rely on.
  if (words.empty()) return ShowConfigCommand(io);
  if (words[0] == "set" && words.size() == 2) return SetConfigCommand(io, words[1]);
  // Catches every count other than one path. An unquoted path with a space, as in config set my
  // list.csv, arrives as three words and is refused rather than stored cut short.
  if (words[0] == "set") return UsageError(io.Err, "config set takes one PATH");
  if (words[0] == "encoding" && words.size() == 1) return ShowEncodingCommand(io);
  if (words[0] == "encoding" && words.size() == 2) {
    // The name is resolved before anything is stored, so an unknown one leaves the settings
    // untouched.
    const std::optional<TTextEncoding> encoding = TextEncodingByName(words[1]);
    if (!encoding)
      return UsageError(io.Err,
                        "config encoding takes bytes or windows-1254, not '" + words[1] + "'");
    return SetEncodingCommand(io, *encoding);
  }
  // One and two words have returned above, so only three or more get here.
  if (words[0] == "encoding")
    return UsageError(io.Err, "config encoding takes bytes or windows-1254");
  return UsageError(io.Err, "unknown config command '" + words[0] + "'");
}

}  // namespace

// The table is built on the first call and the same object is returned each time, so references to
// its rows stay valid until the program ends. Rows are filled by position: the two bools before
// the function are TakesList, then ChecksList, as in diff, which takes a list but has false for
// the second.
const std::vector<TCliCommand>& CliCommands() {
  static const std::vector<TCliCommand> commands = {
      {"export",
       "kelvaro-cli export [CSV] [--check] [--send [--wait]] [--encoding NAME]",
       {{"export [CSV]", "write PLUDAT in the current directory from the list"}},
       true,
       true,
       RunExport},
      {"show",
       "kelvaro-cli show [CSV]",
       {{"show [CSV]",
         "print the list as the window shows it: the columns Sıra No, Adı,\n"
         "Flag, UrunKodu and Fiyatı (the price in lira, with the decimal\n"
         "separator of LC_ALL, LC_NUMERIC or LANG), aligned, text as UTF-8"}},
       true,
       false,
       RunShow},
      {"check",
       "kelvaro-cli check [CSV] [--errors-only] [--limit N] [--encoding NAME]",
       {{"check [CSV]",
         "report what PLUDAT would carry wrongly, one line per finding with\n"
         "the line number in the file, then a summary line that counts\n"
         "every finding; on stdout. --encoding NAME checks it for that export"}},
       true,
       true,
       RunCheck},
      {"diff",
       "kelvaro-cli diff [CSV] [--tsv] [--encoding NAME]",
       {{"diff [CSV]",
         "what the list would change on the scales against the last send\n"
         "(the newest in the journal not known to have failed): PLUs added\n"
         "and removed, and each price, name (the 17 bytes the scale gets)\n"
         "and flag that changes, with its old and new value; then a count.\n"
         "--encoding NAME compares the list as that export writes it"}},
       true,
       false,
       RunDiff},
      {"history",
       "kelvaro-cli history [-n N]",
       {{"history",
         "the sends in the journal, newest first, one line each: time,\n"
         "list, PLUs, and how gonder.bat ended; the journal is Gonderim.log\n"
         "beside Ayarlar.ini (see config --file)"}},
       false,
       false,
       RunHistory},
      {"config",
       "kelvaro-cli config [set PATH | encoding [NAME] | --file]",
       {{"config", "print the configured list's path, kept in Ayarlar.ini"},
        {"config set PATH",
         "store PATH as the configured list; a relative path counts from\n"
         "the current directory at the time of the export"},
        {"config encoding",
         "print the code page that PLUDAT carries the text in (Kodlama in\n"
         "Ayarlar.ini); config encoding NAME stores it: bytes (the list's\n"
         "bytes as they stand, the default) or windows-1254 (the scales')"},
        {"config --file",
         "print which Ayarlar.ini is in use: the one beside the program\n"
         "when it is there or that folder may be written, else the one in\n"
         "$XDG_CONFIG_HOME/kelvaro/ (by default ~/.config/kelvaro/)"}},
       false,
       false,
       RunConfig},
  };
  return commands;
}

// Built once, like the commands' table. The trailing true in the --encoding row marks its value as
// text; the other rows leave it false, so --limit and -n share the single Number field. That works
// because no command accepts both: --limit belongs to export and check, -n to history. A null
// ListedUnder, as for --file, means the command's own items carry the help text.
const std::vector<TCliOption>& CliOptions() {
  static const std::vector<TCliOption> options = {
      {"--check",
       nullptr,
       {"export"},
       "export",
       "check the list first (as check does); its findings and summary go\n"
       "to stderr, and on any error nothing is written or sent (exit 2);\n"
       "--errors-only and --limit N work as for check"},
      {"--send",
       nullptr,
       {"export"},
       "export",
       "after PLUDAT is written, start gonder.bat, looked for in the\n"
       "program's directory, the current directory, then PATH; it runs\n"
       "in the current directory and is not waited for. The send goes\n"
       "into the send journal (see history) with the check's counts,\n"
       "but not how gonder.bat ends: --wait records that"},
      {"--wait",
       nullptr,
       {"export"},
       "export",
       "with --send: wait for gonder.bat and record its ending; print\n"
       "\"gonder.bat ended: exit status 0\", or say its failure, exit 7\n"
       "One send at a time per folder: while a gonder.bat started there\n"
       "(by the window or by export --send, waited for or not) still\n"
       "runs, export refuses to replace PLUDAT, with or without --send\n"
       "(exit 8)"},
      {"--errors-only",
       nullptr,
       {"export", "check"},
       "check",
       "print no warnings (the summary still counts them)"},
      {"--limit",
       "N",
       {"export", "check"},
       "check",
       "print at most N findings of each kind, then how many more"},
      {"--tsv",
       nullptr,
       {"diff"},
       "diff",
       "one change a line, kind<TAB>code<TAB>old<TAB>new, kind one of\n"
       "added, removed, price, name, flag (for added and removed the value\n"
       "is the name); TAB, line ends and \\ escaped as \\t \\n \\r \\\\"},
      {kEncodingOption,
       "NAME",
       {"export", "check", "diff"},
       "export",
       "windows-1254: convert each value in UTF-8 (as a spreadsheet's\n"
       "\"CSV (UTF-8)\" saves it) to Windows-1254 for PLUDAT, the name cut\n"
       "to 17 bytes after that; a character it has no form for becomes ?\n"
       "(a warning of the check). bytes: the list's bytes as they stand.\n"
       "Without it, the setting (see config encoding), by default bytes.\n"
       "check and diff take it too, to see the list as that export writes it",
       true},
      {"-n", "N", {"history"}, "history", "the N most recent (10 without -n; 0: all)"},
      {"--file", nullptr, {"config"}, nullptr, nullptr},
  };
  return options;
}

// Adds the prefix and the line end itself, so problem is passed without either. Returning the
// status lets callers report and leave in one return statement.
int UsageError(std::ostream& err, const std::string& problem) {
  err << "kelvaro-cli: " << problem << "\nTry 'kelvaro-cli --help'.\n";
  return kExitUsage;
}
