/*
 * Puts the help together from shared tables (commands, options, exit statuses) and from the texts
 * of the list's limit and the check's rules. Small builders each return a block of whole lines;
 * the full help and one command's help join the same blocks and set blank lines between them, so
 * the two cannot say different things about an option or a status.
 */
#include "cli/Help.h"

#include <algorithm>
#include <cstring>

#include "cli/CommandTable.h"
#include "cli/ExitStatus.h"
#include "cli/ListFile.h"
#include "plu/PluCheck.h"

#ifndef KELVARO_VERSION
#error "KELVARO_VERSION names the project's version (cli/CMakeLists.txt)"
#endif

namespace {

constexpr char kPurpose[] =
    "Turns a PLU list (21 comma-separated columns, no title line) into the DIGI scale file\n"
    "\"PLUDAT\", as the Kelvaro window does.\n";

// text's lines, the first after prefix, each later one after indent.
std::string Indented(const std::string& prefix, const std::string& indent,
                     const std::string& text) {
  // The indent goes in after every line break of text, and the last line break is added at the
  // end. With prefix "  4  " and an indent of five blanks, "a\nb" becomes "  4  a\n     b\n"; a
  // text that itself ended in a line break would leave a line of blanks.
  std::string out = prefix;
  for (const char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out + "\n";
}

// "  LABEL               TEXT", the text's later lines at the same column.
std::string Item(const std::string& label, const std::string& text) {
  constexpr std::size_t kLabelColumns = 20;
  std::string prefix = "  " + label;
  // A label of 6 characters makes a prefix of 8, filled up to 22. One of 25 makes 27 and gets 28,
  // since at least one blank must part it from its text; the later lines still start after 22
  // blanks.
  prefix.resize(std::max(prefix.size() + 1, kLabelColumns + 2), ' ');
  return Indented(prefix, std::string(kLabelColumns + 2, ' '), text);
}

std::string ProgramOption(const TProgramOption& option, const char* text) {
  return Item(std::string(option.Short) + ", " + option.Long, text);
}

// The command's own lines and those of the options listed under it.
std::string CommandItems(const TCliCommand& command) {
  std::string text;
  for (const THelpItem& item : command.Items) text += Item(item.Label, item.Text);
  // ListedUnder may be null, which strcmp must not be given; such an option appears under no
  // command.
  for (const TCliOption& option : CliOptions())
    if (option.ListedUnder && std::strcmp(option.ListedUnder, command.Name) == 0)
      text += Item(std::string(option.Name) +
                       (option.Argument ? std::string(" ") + option.Argument : std::string()),
                   option.Help);
  return text;
}

std::string ListText() {
  return "The list (CSV) is a file, or - for standard input. Without it a command takes the\n"
         "configured list: the path in Ayarlar.ini (see config), by default PLU.CSV in the\n"
         "current directory. A list larger than " +
         ByteSizeText(kMaxListBytes) +
         ", a device such as /dev/zero or a named\n"
         "pipe is refused. A settings file that is there but cannot be read is an error.\n";
}

std::string ExitStatusText() {
  std::string text = "Exit status:\n";
  for (const TExitStatus& status : ExitStatuses())
    text += Indented("  " + std::to_string(status.Number) + "  ", "     ", status.Meaning);
  return text + kExitStatusNote;
}

std::string WholeHelp() {
  std::string text = "Usage: ";
  const std::vector<TCliCommand>& commands = CliCommands();
  // The loop goes by reference because the first command is known by its address; a copy would
  // never match. Later lines get seven blanks, the length of "Usage: ".
  for (const TCliCommand& c : commands)
    text += std::string(&c == &commands.front() ? "" : "       ") + c.Usage + "\n";
  text +=
      std::string("       kelvaro-cli ") + kHelpOption.Long + " | " + kVersionOption.Long + "\n";
  text += std::string("\n") + kPurpose + "\n";
  for (const TCliCommand& c : commands) text += CommandItems(c);
  text += ProgramOption(kHelpOption, kHelpOption.Help);
  text += ProgramOption(kVersionOption, kVersionOption.Help);
  text +=
      "\n" + ListText() + "\n" + PluCheckRulesText(TLanguage::English) + "\n" + ExitStatusText();
  return text;
}

}  // namespace

// Filled while globals are initialized, and the order between source files is not fixed. Whatever
// WholeHelp calls must therefore work without another file's initialized globals, as ExitStatuses
// does with its function-local table.
const std::string kCliHelp = WholeHelp();

std::string CommandHelp(const std::string& command) {
  for (const TCliCommand& c : CliCommands()) {
    if (command != c.Name) continue;
    std::string text = std::string("Usage: ") + c.Usage + "\n\n" + CommandItems(c) +
                       ProgramOption(kHelpOption, "show this text") + "\n";
    if (c.TakesList) text += ListText() + "\n";
    if (c.ChecksList) text += PluCheckRulesText(TLanguage::English) + "\n";
    return text + ExitStatusText();
  }
  return "";
}

std::string VersionText() { return std::string("kelvaro-cli ") + KELVARO_VERSION + "\n"; }
