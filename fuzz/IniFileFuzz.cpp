// The settings reader and writer on any file content: every read ends, a value written reads
// back, and every other line of the file stays byte for byte.
//
// Input: a separator, then section, key and value separated by it, then the file's bytes;
// "|Settings|DY|C:\PLU\LISTE.CSV|[Settings]\r\nDY=PLU.CSV\r\n" writes DY into that file.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/IniFile.h"
#include "platform/sysutils/StrUtils.h"

namespace {

constexpr std::size_t kLongest = 2047;  // what the profile reader gives at most
const std::string kMissing = "\x01missing";
// A second default: a value may be the first one itself (written in quotes, it reads back so).
const std::string kAlsoMissing = "\x02missing";

// The file's lines, each with its line end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    const std::size_t n = lf == std::string_view::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return lines;
}

// Every section and key name that the file might hold, roughly: the text of "[...]" lines and
// the text before "=" (enough to ask the reader about each).
void Candidates(std::string_view text, std::vector<std::string>& sections,
                std::vector<std::string>& keys) {
  for (std::string_view line : Lines(text)) {
    line = TrimView(line);
    if (line.starts_with('[')) {
      sections.emplace_back(line.substr(1, line.find(']') - 1));
    } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
      keys.emplace_back(line.substr(0, eq));
    }
    if (sections.size() > 6 || keys.size() > 6) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  const auto parts = TakeParts(input, 3);
  const std::string section(parts[0]), ident(parts[1]), value(parts[2]);
  const std::string path = ScratchPath("Ayarlar.ini");
  WriteScratch(path, input);
  TIniFile ini(path);

  std::vector<std::string> sections{section}, keys{ident};
  Candidates(input, sections, keys);
  std::vector<std::string> before;
  for (const std::string& s : sections)
    for (const std::string& k : keys) {
      before.push_back(ini.ReadString(s, k, kMissing));
      Require(before.back().size() <= kLongest, "a value read is at most 2047 bytes",
              before.back());
    }

  try {
    ini.WriteString(section, ident, value);
  } catch (const EIniFileException&) {
    Require(ReadScratch(path) == input, "a refused write leaves the file as it was");
    return 0;
  }
  const std::string after = ReadScratch(path);

  // A value as the reader gives it back: no blanks around it, no enclosing quotes, at most
  // 2047 bytes. Such a value reads back exactly.
  const std::string_view plain = TrimView(value);
  const bool quoted = plain.size() >= 2 && (plain.front() == '"' || plain.front() == '\'') &&
                      plain.back() == plain.front();
  if (plain == value && !quoted && value.size() <= kLongest)
    Require(ini.ReadString(section, ident, kMissing) == value, "a value written reads back", value,
            ini.ReadString(section, ident, kMissing));
  else
    Require(ini.ReadString(section, ident, kMissing) != kMissing ||
                ini.ReadString(section, ident, kAlsoMissing) != kAlsoMissing,
            "a key written is found");

  // Every other key reads as before.
  std::size_t n = 0;
  for (const std::string& s : sections)
    for (const std::string& k : keys) {
      const bool written =
          SameText(TrimView(s), TrimView(section)) && SameText(TrimView(k), TrimView(ident));
      if (!written)
        Require(ini.ReadString(s, k, kMissing) == before[n], "another key keeps its value",
                s + "/" + k, ini.ReadString(s, k, kMissing));
      ++n;
    }

  // Byte for byte, the new file is the old one with at most the key's line replaced, and the
  // section header and the key's line added; a last line without a line end gets CR LF. Apart
  // from the lines that the two files share at the start and at the end, the old file has at
  // most one line and the new one only such lines.
  const auto oldLines = Lines(input), newLines = Lines(after);
  std::size_t head = 0, tail = 0;
  while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head])
    ++head;
  while (tail < oldLines.size() - head && tail < newLines.size() - head &&
         oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail])
    ++tail;
  const std::size_t dropped = oldLines.size() - head - tail;
  Require(dropped <= 1, "no more than the key's old line is gone", input, after);
  const std::string header = "[" + std::string(TrimView(section)) + "]\r\n";
  const std::string keyEnd = "=" + value + "\r\n";
  const std::string closed =
      dropped == 1 && !oldLines[head].ends_with('\n') ? std::string(oldLines[head]) + "\r\n" : "";
  for (std::size_t j = head; j < newLines.size() - tail; ++j)
    Require(newLines[j] == header || newLines[j].ends_with(keyEnd) || newLines[j] == closed,
            "the new file holds no other new line", input, after);
  Require(newLines.size() - tail - head <= 3, "at most three lines are new", input, after);
  return 0;
}
