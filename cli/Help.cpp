#include "cli/Help.h"

#include "cli/ListFile.h"
#include "plu/PluCheck.h"

#ifndef KELVARO_VERSION
#error "KELVARO_VERSION names the project's version (cli/CMakeLists.txt)"
#endif

namespace {

struct TCommandHelp {
  const char* Name;
  const char* Usage;  // without "Usage: "
  const char* Options;
  bool ReadsList;  // whether the list and the check's rules concern it
};

constexpr TCommandHelp kCommands[] = {
    {"export", "kelvaro-cli export [CSV] [--check] [--send [--wait]]\n",
     "  export [CSV]        write PLUDAT in the current directory from the list\n"
     "  --check             check the list first (as check does); its findings and summary go\n"
     "                      to stderr, and on any error nothing is written or sent (exit 2);\n"
     "                      --errors-only and --limit N work as for check\n"
     "  --send              after PLUDAT is written, start gonder.bat, looked for in the\n"
     "                      program's directory, the current directory, then PATH; it runs\n"
     "                      in the current directory and is not waited for. The send goes\n"
     "                      into the send journal (see history) with the check's counts,\n"
     "                      but not how gonder.bat ends: --wait records that\n"
     "  --wait              with --send: wait for gonder.bat and record its ending; print\n"
     "                      \"gonder.bat ended: exit status 0\", or say its failure, exit 7\n",
     true},
    {"show", "kelvaro-cli show [CSV]\n",
     "  show [CSV]          print the list as the window shows it: the columns Sıra No, Adı,\n"
     "                      Flag, UrunKodu and Fiyatı (the price in lira, with the decimal\n"
     "                      separator of LC_ALL, LC_NUMERIC or LANG), aligned, text as UTF-8\n",
     true},
    {"check", "kelvaro-cli check [CSV] [--errors-only] [--limit N]\n",
     "  check [CSV]         report what PLUDAT would carry wrongly, one line per finding with\n"
     "                      the line number in the file, then a summary line that counts\n"
     "                      every finding; on stdout\n"
     "  --errors-only       print no warnings (the summary still counts them)\n"
     "  --limit N           print at most N findings of each kind, then how many more\n",
     true},
    {"diff", "kelvaro-cli diff [CSV] [--tsv]\n",
     "  diff [CSV]          what the list would change on the scales against the last send\n"
     "                      (the newest in the journal not known to have failed): PLUs added\n"
     "                      and removed, and each price, name (the 17 bytes the scale gets)\n"
     "                      and flag that changes, with its old and new value; then a count\n"
     "  --tsv               one change a line, kind<TAB>code<TAB>old<TAB>new, kind one of\n"
     "                      added, removed, price, name, flag (for added and removed the value\n"
     "                      is the name); TAB, line ends and \\ escaped as \\t \\n \\r \\\\\n",
     true},
    {"history", "kelvaro-cli history [-n N]\n",
     "  history             the sends in the journal, newest first, one line each: time,\n"
     "                      list, PLUs, and how gonder.bat ended; the journal is Gonderim.log\n"
     "                      beside Ayarlar.ini (see config --file)\n"
     "  -n N                the N most recent (10 without -n; 0: all)\n",
     false},
    {"config", "kelvaro-cli config [set PATH | --file]\n",
     "  config              print the configured list's path, kept in Ayarlar.ini\n"
     "  config set PATH     store PATH as the configured list; a relative path counts from\n"
     "                      the current directory at the time of the export\n"
     "  config --file       print which Ayarlar.ini is in use: the one beside the program\n"
     "                      when it is there or that folder may be written, else the one in\n"
     "                      $XDG_CONFIG_HOME/kelvaro/ (by default ~/.config/kelvaro/)\n",
     false},
};

constexpr char kPurpose[] =
    "Turns a PLU list (21 comma-separated columns, no title line) into the DIGI scale file\n"
    "\"PLUDAT\", as the Kelvaro window does.\n";

constexpr char kGeneralOptions[] =
    "  -h, --help          show this text; after a command, that command's help\n"
    "  -V, --version       show the program's version\n";

const std::string kLimit = ByteSizeText(kMaxListBytes);

const std::string kListText =
    "The list (CSV) is a file, or - for standard input. Without it a command takes the\n"
    "configured list: the path in Ayarlar.ini (see config), by default PLU.CSV in the\n"
    "current directory. A list larger than " +
    kLimit +
    ", a device such as /dev/zero or a named\n"
    "pipe is refused. A settings file that is there but cannot be read is an error.\n";

// The statuses of cli/Commands.h.
const std::string kExitStatusText =
    "Exit status:\n"
    "  0  done; for check, the list is clean; for diff, it changes nothing\n"
    "  1  check: the list has warnings only (export --check goes on with them);\n"
    "     diff: the list changes something on the scales\n"
    "  2  the list has errors: check lists them; export --check writes and sends nothing\n"
    "  3  PLUDAT is written, but gonder.bat is missing or did not start\n"
    "  4  the list cannot be read: no such file, no configured list, a device, larger than\n"
    "     " +
    kLimit +
    ", or not enough memory; Ayarlar.ini that is there but cannot be read; for\n"
    "     history and diff, also the journal, and for diff the copy of the last send's\n"
    "     PLUDAT (not kept, missing or damaged)\n"
    "  5  a file cannot be written: PLUDAT (the old one stays as it was), Ayarlar.ini, or\n"
    "     the standard output; also one that is not a regular file (never replaced)\n"
    "  6  usage error: an unknown command or option, a missing or an extra argument\n"
    "  7  export --send --wait: gonder.bat started but failed: an exit status other than 0,\n"
    "     a signal, or an end that could not be learnt\n"
    "A send journal that cannot be written is said on stderr and changes no status.\n";

std::string WholeHelp() {
  std::string text = "Usage: ";
  for (const TCommandHelp& c : kCommands)
    text += std::string(&c == kCommands ? "" : "       ") + c.Usage;
  text += "       kelvaro-cli --help | --version\n";
  text += std::string("\n") + kPurpose + "\n";
  for (const TCommandHelp& c : kCommands) text += c.Options;
  text += kGeneralOptions;
  text += std::string("\n") + kListText + "\n" + kPluCheckRulesText + "\n" + kExitStatusText;
  return text;
}

}  // namespace

const std::string kCliHelp = WholeHelp();

std::string CommandHelp(const std::string& command) {
  for (const TCommandHelp& c : kCommands) {
    if (command != c.Name) continue;
    std::string text = std::string("Usage: ") + c.Usage + "\n" + c.Options +
                       "  -h, --help          show this text\n\n";
    if (c.ReadsList) text += kListText + "\n";
    if (command == "check" || command == "export") text += std::string(kPluCheckRulesText) + "\n";
    return text + kExitStatusText;
  }
  return "";
}

std::string VersionText() { return std::string("kelvaro-cli ") + KELVARO_VERSION + "\n"; }
