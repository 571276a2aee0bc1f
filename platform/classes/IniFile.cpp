#include "platform/classes/IniFile.h"

#include <filesystem>
#include <vector>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/sysutils/StrUtils.h"

namespace {

// The platform reads through a buffer of 2048 characters, one of them the terminating NUL.
constexpr std::size_t kMaxValueLength = 2047;

enum class TLineKind { Other, Section, Key };

// One line of the file: [Begin, End) its text, Next where the following line starts.
struct TLine {
  std::size_t Begin, End, Next;
  TLineKind Kind;
  std::string_view Name;   // section or key name, trimmed
  std::string_view Value;  // a key's value, trimmed, quotes still on
};

TLine ParseLine(std::string_view text, std::size_t begin, std::size_t end, std::size_t next) {
  TLine line{begin, end, next, TLineKind::Other, {}, {}};
  const std::string_view t = TrimView(text.substr(begin, end - begin));
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    const auto close = t.find(']');
    if (close != std::string_view::npos) {
      line.Kind = TLineKind::Section;
      line.Name = TrimView(t.substr(1, close - 1));
    }
    return line;
  }
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.Kind = TLineKind::Key;
  line.Name = TrimView(t.substr(0, eq));
  line.Value = TrimView(t.substr(eq + 1));
  return line;
}

std::vector<TLine> SplitLines(std::string_view text) {
  std::vector<TLine> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto lf = text.find('\n', begin);
    const std::size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (end > begin && text[end - 1] == '\r') --end;
    lines.push_back(ParseLine(text, begin, end, next));
    begin = next;
  }
  return lines;
}

// Where a key stands: its line, and the line after which it would be added (the section's
// last key, else its header). -1 when missing.
struct TPlace {
  int KeyLine = -1;
  int InsertAfter = -1;
};

TPlace Find(const std::vector<TLine>& lines, std::string_view section, std::string_view ident) {
  TPlace place;
  std::size_t i = 0;
  while (i < lines.size() &&
         !(lines[i].Kind == TLineKind::Section && SameText(lines[i].Name, section)))
    ++i;
  if (i == lines.size()) return place;
  place.InsertAfter = static_cast<int>(i);
  for (++i; i < lines.size() && lines[i].Kind != TLineKind::Section; ++i) {
    if (lines[i].Kind != TLineKind::Key) continue;
    place.InsertAfter = static_cast<int>(i);
    if (place.KeyLine < 0 && SameText(lines[i].Name, ident)) place.KeyLine = static_cast<int>(i);
  }
  return place;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string Cut(std::string_view v) { return std::string(v.substr(0, kMaxValueLength)); }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// True when "name=value" under "[section]" would read back as exactly that key.
bool Storable(std::string_view section, std::string_view ident, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(ident) || HasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (ident.find('=') != std::string_view::npos) return false;
  return ident.empty() || (ident.front() != ';' && ident.front() != '[');
}

}  // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view def) const {
  std::string text;
  try {
    text = ReadFileBytes(FFileName);
  } catch (const EStreamError&) {
    return Cut(def);
  }
  const auto lines = SplitLines(text);
  const TPlace place = Find(lines, TrimView(section), TrimView(ident));
  if (place.KeyLine < 0) return Cut(def);
  return Cut(Unquote(lines[static_cast<std::size_t>(place.KeyLine)].Value));
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
  const std::string fullPath = ExpandFileName(FFileName);
  // The reason, where the system gave one, follows the path.
  const auto fail = [&fullPath](const std::string& reason = {}) {
    throw EIniFileException(Format("Unable to write to %s", fullPath.c_str()) +
                            (reason.empty() ? "" : ": " + reason));
  };
  section = TrimView(section);
  ident = TrimView(ident);
  if (!Storable(section, ident, value)) fail();

  // A file that exists but cannot be read must not be replaced by the one line we know.
  std::string text;
  std::error_code ec;
  const bool exists = std::filesystem::exists(fullPath, ec);
  if (ec) fail();
  if (exists) {
    try {
      text = ReadFileBytes(fullPath);
    } catch (const EStreamError& e) {
      fail(e.Reason());
    }
  }

  const auto lines = SplitLines(text);
  const TPlace place = Find(lines, section, ident);
  std::string keyLine;
  if (place.KeyLine >= 0) {
    const TLine& old = lines[static_cast<std::size_t>(place.KeyLine)];
    keyLine.append(old.Name).append("=").append(value).append("\r\n");
    text.replace(old.Begin, old.Next - old.Begin, keyLine);
  } else if (place.InsertAfter >= 0) {
    const TLine& after = lines[static_cast<std::size_t>(place.InsertAfter)];
    // The last line of a file may lack its line end; the new line must not join it.
    if (text[after.Next - 1] != '\n') keyLine = "\r\n";
    keyLine.append(ident).append("=").append(value).append("\r\n");
    text.insert(after.Next, keyLine);
  } else {
    if (!text.empty() && text.back() != '\n') text.append("\r\n");
    text.append("[").append(section).append("]\r\n");
    text.append(ident).append("=").append(value).append("\r\n");
  }

  try {
    WriteFileBytes(fullPath, text);
  } catch (const EStreamError& e) {
    fail(e.Reason());
  }
}
