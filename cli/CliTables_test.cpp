// The command line's declarations against what the README and the manual page say of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/CommandTable.h"
#include "cli/ExitStatus.h"
#include "platform/classes/FileStream.h"

namespace {

// One space for each run of blanks and line ends, none at the ends, and no full stop last.
std::string Folded(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

std::map<int, std::string> DeclaredMeanings() {
  std::map<int, std::string> meanings;
  for (const TExitStatus& status : ExitStatuses()) meanings[status.Number] = Folded(status.Meaning);
  return meanings;
}

// The README's table: rows "| N | meaning |", its code marks dropped.
std::map<int, std::string> ReadmeMeanings() {
  std::istringstream lines(ReadFileBytes(KELVARO_SOURCE_DIR "/README.md"));
  const std::regex row(R"(^\| (\d+) \| (.*) \|$)");
  std::map<int, std::string> meanings;
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    line.erase(0, line.find_first_not_of(' '));  // the table stands in a list item
    if (line == "| Status | Meaning |") inTable = true;
    std::smatch m;
    if (inTable && std::regex_match(line, m, row)) {
      std::string meaning = m[2];
      meaning.erase(std::remove(meaning.begin(), meaning.end(), '`'), meaning.end());
      meanings[std::stoi(m[1])] = Folded(meaning);
    } else if (inTable && line.empty() && !meanings.empty()) {
      break;
    }
  }
  return meanings;
}

// A roff line as it prints: ".B a b", ".BR a b" and ".RB a b" give their words (quoted ones
// whole), joined without a space for the alternating ones; "\-" is a "-".
std::string RoffText(const std::string& line) {
  std::string text = line;
  if (line.rfind(".B", 0) == 0 || line.rfind(".RB", 0) == 0) {
    const bool alternate = line.rfind(".B ", 0) != 0;
    std::vector<std::string> words;
    const std::regex word(R"x("([^"]*)"|(\S+))x");
    const std::string rest = line.substr(line.find(' ') + 1);
    for (std::sregex_iterator it(rest.begin(), rest.end(), word), end; it != end; ++it)
      words.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    text.clear();
    for (std::size_t i = 0; i < words.size(); ++i)
      text += (i == 0 || alternate ? "" : " ") + words[i];
  }
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

std::string ManualPage() { return ReadFileBytes(KELVARO_SOURCE_DIR "/packaging/kelvaro-cli.1"); }

// The manual page's EXIT STATUS section: ".TP", ".B N", then the meaning up to the next macro
// that starts a paragraph.
std::map<int, std::string> ManualMeanings() {
  std::istringstream lines(ManualPage());
  std::map<int, std::string> meanings;
  bool inSection = false;
  int status = -1;
  std::string previous;
  for (std::string line; std::getline(lines, line); previous = line) {
    if (line.rfind(".SH", 0) == 0) {
      inSection = line == ".SH EXIT STATUS";
      status = -1;
    } else if (!inSection) {
    } else if (line == ".TP" || line == ".PP") {
      status = -1;
    } else if (previous == ".TP" && line.rfind(".B ", 0) == 0) {
      status = std::stoi(line.substr(3));
    } else if (status >= 0) {
      meanings[status] += RoffText(line) + " ";
    }
  }
  for (auto& [number, meaning] : meanings) meaning = Folded(meaning);
  return meanings;
}

}  // namespace

TEST(CliTables, ExitStatusesAreNumberedInOrderEachOnce) {
  int expected = 0;
  for (const TExitStatus& status : ExitStatuses()) EXPECT_EQ(status.Number, expected++);
}

TEST(CliTables, TheReadmeAndTheManualPageGiveEachExitStatusAsDeclared) {
  const std::map<int, std::string> declared = DeclaredMeanings();
  EXPECT_EQ(ReadmeMeanings(), declared);
  EXPECT_EQ(ManualMeanings(), declared);
}

TEST(CliTables, EveryOptionBelongsToKnownCommandsAndTheManualPageNamesIt) {
  std::set<std::string> commands;
  for (const TCliCommand& command : CliCommands()) commands.insert(command.Name);
  const std::string manual = ManualPage();
  std::map<std::string, int> numberOptions;
  for (const TCliOption& option : CliOptions()) {
    for (const std::string& command : option.Commands) {
      EXPECT_EQ(commands.count(command), 1u) << option.Name << " of " << command;
      if (option.Argument && !option.TakesText) ++numberOptions[command];
    }
    if (option.ListedUnder) {
      EXPECT_NE(std::find(option.Commands.begin(), option.Commands.end(), option.ListedUnder),
                option.Commands.end())
          << option.Name;
    }
    std::string roffName;
    for (const char c : std::string(option.Name)) roffName += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(manual.find(roffName), std::string::npos) << option.Name;
  }
  // The parser takes one number option a command.
  for (const auto& [command, count] : numberOptions) EXPECT_EQ(count, 1) << command;
}
