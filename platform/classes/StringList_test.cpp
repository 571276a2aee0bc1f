/*
 * Runs TStringList through text splitting, edits, numbering, name=value access, file round trips
 * and comma text, often as a table of inputs and expected results with a fresh list per case. Line
 * splitting is also compared with ForEachLinePlainly, a character-by-character splitter, on
 * generated texts whose lines nobody has to type out. The generators start from fixed seeds, so a
 * failing text comes back on the next run. Tests share helper functions but no state, and those
 * that touch files make their own TempDir.
 */
#include "platform/classes/StringList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/classes/FileStream.h"
#include "platform/classes/TestFiles.h"
#include "platform/sysutils/Sha256.h"

namespace {

// Copies the lines out as strings, so that a whole list compares in one expectation and the result
// does not depend on views that end with the list's next change.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

}  // namespace

TEST(StringList, SplitsTextAtCrLfAndCrLfAndStopsAtNul) {
  using V = std::vector<std::string>;
  // A text with a NUL in it is built with an explicit length, as the conversion from a plain
  // literal would stop at the NUL and leave nothing to test behind it.
  struct Case {
    std::string text;
    V lines;
  } cases[] = {
      {"", {}},
      {"abc\r\ndefgh", {"abc", "defgh"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {std::string("ab\0cd\r\n", 7), {"ab"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"a\n", {"a"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"x\ry\nz", {"x", "y", "z"}},
      {"\xDE\xFE\xDD", {"\xDE\xFE\xDD"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << "text: " << testing::PrintToString(c.text);
  }
}

// The line rules read one character at a time, as they are written: each line to `line`.
template <typename Line>
void ForEachLinePlainly(std::string_view text, Line&& line) {
  std::size_t start = 0;
  bool pending = false;  // a line has begun
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      line(text.substr(start, i - start));
      pending = false;
      // Takes the LF of a CR LF pair together with its CR; without this step "abc\r\ndefgh" would
      // give an empty line between the two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    } else {
      pending = true;
    }
  }
  // Without a NUL, find gives npos, and substr cuts the oversized length down to the rest of the
  // text. For "ab\0cd" the loop stops at 2 with pending set, and the line is the 2 bytes "ab".
  // After a final line end pending is false, so no empty line is added.
  if (pending) line(text.substr(start, text.find('\0', start) - start));
}

std::vector<std::string> LinesPlainly(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLinePlainly(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(StringList, SplitsTextOfEveryLengthAsTheLineRulesSay) {
  // Line ends and NULs at every place of the 16-byte steps the loader scans in.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', 'c'};
  std::uint64_t state = 7;
  const auto next = [&](std::uint64_t below) {
    // Unsigned arithmetic wraps modulo 2^64, which is what this generator relies on. The result is
    // taken from the upper bits, as the low bits of such a generator repeat after short periods.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    // Lengths run from 0 to 89, so a text may be empty, shorter than one 16-byte step, or several
    // steps with a remainder.
    const std::size_t length = next(90);
    // About one character in 200 is a NUL, so many texts have none and others are cut at varying
    // places. CR and LF stand twice in the alphabet, which makes four in seven of the other
    // characters line ends and gives many pairs and empty lines.
    for (std::size_t i = 0; i < length; ++i) text += next(200) == 0 ? '\0' : alphabet[next(7)];
    TStringList list;
    const bool cut = list.SetText(text);
    ASSERT_EQ(Lines(list), LinesPlainly(text)) << testing::PrintToString(text);
    ASSERT_EQ(cut, text.find('\0') != std::string::npos) << testing::PrintToString(text);
  }
}

TEST(StringList, ATextLargeEnoughToBeSplitOnThreadsGivesTheSameLines) {
  std::uint64_t state = 11;
  const auto next = [&](std::uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  // The last two entries end two lines each, the second one empty. A lone CR followed by an empty
  // line and an LF merges into one CR LF, so the line count cannot be told from the number of
  // pieces joined; the plain splitter settles it.
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r"};
  std::string lines;
  while (lines.size() < (std::size_t{20} << 20))
    lines += std::string(next(200), 'x') + ends[next(5)];
  struct Case {
    const char* what;
    std::string text;
  } const cases[] = {
      {"lines of every kind", lines},
      {"a NUL in the middle", lines.substr(0, lines.size() / 2) + '\0' + lines},
      {"a NUL after the first line", lines.substr(0, lines.find('\n') + 1) + '\0' + lines},
      {"one line without an end", std::string(std::size_t{18} << 20, 'y')},
      {"empty lines only", std::string(std::size_t{17} << 20, '\n')},
      {"CR LF pairs only, then a last line",
       [] {
         std::string t;
         for (int i = 0; i < (9 << 20); ++i) t += "\r\n";
         return t + "last";
       }()},
  };
  for (const Case& c : cases) {
    TStringList list;
    const bool cut = list.SetText(c.text);
    EXPECT_EQ(cut, c.text.find('\0') != std::string::npos) << c.what;
    // wrong keeps the first line that differs, so that a bad split gives one message instead of
    // millions.
    int i = 0, wrong = -1;
    ForEachLinePlainly(c.text, [&](std::string_view line) {
      // The count is tested before Get, which would raise EStringListError for a line the list
      // does not have.
      if (wrong < 0 && (i >= list.Count() || list.Get(i) != line)) wrong = i;
      ++i;
    });
    // Catches surplus lines at the end of the list, which the loop above never looks at.
    EXPECT_EQ(list.Count(), i) << c.what;
    EXPECT_EQ(wrong, -1) << c.what << ": line " << wrong;
  }
}

TEST(StringList, ALargeTextOfLongAndShortLinesIsSplitWhole) {
  // Large enough that the index is reserved from pieces of the text, whose lines here are far
  // longer in its first part than in its last.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(1000, 'L') + "\r\n";
  // Each piece is exactly one line: a CR here always follows an LF and is followed by "s" or the
  // end, so it never joins into a CR LF. The first 2 MB thus hold 2000 lines and the last 0.67 MB
  // hold 400000.
  for (int i = 0; i < 400000; ++i) text += i % 3 ? "s\n" : "\r";
  TStringList list;
  list.SetText(text);
  EXPECT_EQ(Lines(list), LinesPlainly(text));
}

TEST(StringList, EditsKeepValuesAndOrder) {
  TStringList list;
  list.SetText("one\ntwo\nthree");
  for (int i = 0; i < list.Count(); ++i) list.SetObject(i, i + 1);
  // Indexes refer to the list as the steps before left it: after the insert at 0 the lines are
  // zero, one, TWO, three, so Delete(3) removes "three" and its value 3 with it.
  list.Put(1, "TWO");
  list.Insert(0, "zero", 99);
  list.Delete(3);
  list.Add("four", 4);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"zero", "one", "TWO", "four"}));
  EXPECT_EQ(list.Objects(2), 2);  // Put kept the value
  EXPECT_EQ(list.IndexOfObject(99), 0);
  EXPECT_EQ(list.IndexOfObject(3), -1);
  EXPECT_EQ(list.IndexOf("two"), 2);
  EXPECT_EQ(list.Text(), "zero\r\none\r\nTWO\r\nfour\r\n");
}

TEST(StringList, NumberingGivesEachLineItsNumberAndFindsTheLongestWhereverItLies) {
  // Small and large enough to be numbered on threads; the longest line loaded, added on the
  // side, or the last one; an empty list.
  const struct Case {
    int lines;
    int longAt;  // -1: none longer than the rest
    bool onTheSide;
  } cases[] = {{0, -1, false},     {1, 0, false},         {5, 3, true},
               {300000, -1, false}, {300000, 299999, false}, {600000, 131072, true}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.lines; ++i)
      text += (i == c.longAt && !c.onTheSide ? std::string(70, 'x') : std::to_string(i % 1000)) +
              "\r\n";
    TStringList list;
    list.SetText(text);
    // The loaded text has an ordinary short number at this line, so a longest length of 90 can
    // come only from the replaced line.
    if (c.onTheSide) list.Put(c.longAt, std::string(90, 'y'));
    // Starting at 7 rather than 0 tells a correct numbering from values left at 0 and from bare
    // indexes.
    const std::size_t longest = list.NumberLines(7);
    // Without a long line the longest are the numbers of 3 digits.
    const std::size_t expected = c.longAt < 0 ? (c.lines == 0 ? 0 : 3) : c.onTheSide ? 90 : 70;
    EXPECT_EQ(longest, expected) << c.lines << " lines, long at " << c.longAt;
    bool numbered = true;
    for (int i = 0; i < list.Count(); ++i) numbered = numbered && list.Objects(i) == 7 + i;
    EXPECT_TRUE(numbered) << c.lines << " lines";
  }
}

TEST(StringList, IndexErrorsCarryTheIndex) {
  TStringList list;
  list.Add("a");
  EXPECT_THROW(
      {
        try {
          // With one line, 1 is the first index out of range. The handler checks the message and
          // throws again, so that the outer EXPECT_THROW still sees the type.
          list.Get(1);
        } catch (const EStringListError& e) {
          EXPECT_STREQ(e.what(), "List index out of bounds (1)");
          throw;
        }
      },
      EStringListError);
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Insert(2, "x"), EStringListError);
  // An index equal to Count() is allowed for Insert alone and appends the line.
  EXPECT_NO_THROW(list.Insert(1, "end"));
}

TEST(StringList, NameValueAccessIgnoresLetterCase) {
  TStringList list;
  // "Name" has no separator and "=12" has nothing before it, so Names gives "" for both;
  // "Price=6=7" shows that only the first "=" separates.
  list.SetText("Code=4\nName\n=12\nPrice=6=7");
  EXPECT_EQ(list.Names(0), "Code");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Values("price"), "6=7");
  EXPECT_EQ(list.Values("none"), "");
  list.SetValues("CODE", "5");
  list.SetValues("Unit", "kg");
  // An existing name is rewritten in its place with the caller's spelling, so "Code" becomes
  // "CODE"; an unknown name goes to the end.
  EXPECT_EQ(Lines(list),
            (std::vector<std::string>{"CODE=5", "Name", "=12", "Price=6=7", "Unit=kg"}));
}

TEST(StringList, SetTextSaysWhetherANulEndedTheText) {
  struct Case {
    std::string text;
    bool cut;
  } cases[] = {
      {"", false},
      {"ab\r\ncd", false},
      {std::string("ab\0cd", 5), true},
      {std::string("ab\r\n\0", 5), true},
      {std::string("\0", 1), true},
  };
  for (const auto& c : cases) {
    TStringList list;
    EXPECT_EQ(list.SetText(c.text), c.cut) << "text: " << testing::PrintToString(c.text);
  }
}

TEST(StringList, SavesWithCrLfAfterEveryLineAndLoadsBack) {
  const TempDir dir;
  const std::filesystem::path path = dir.Path("save.txt");
  TStringList list;
  list.Add("a");
  list.Add("");
  list.Add("\xC7");
  list.SaveToFile(path.string());
  EXPECT_EQ(ReadFileBytes(path.string()), "a\r\n\r\n\xC7\r\n");
  TStringList back;
  back.LoadFromFile(path.string());
  EXPECT_EQ(Lines(back), Lines(list));
  // Saving an empty list over the file just written must leave 0 bytes, not the old content.
  TStringList().SaveToFile(path.string());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(StringList, ALoadDigestsEveryByteItReadOnlyWhenAsked) {
  // The bytes after a NUL are not in the list, but they are in the file the digest describes.
  const TempDir dir;
  const std::string bytes = std::string("1,ELMA\r\n2,ARMUT") + '\0' + "after\r\n";
  const std::string path = dir.Write("list.csv", bytes);
  TStringList list;
  list.LoadFromFile(path);
  EXPECT_EQ(list.LoadedBytes(), -1);
  EXPECT_EQ(list.LoadedSha256(), "");
  // The setting acts on the next load, so the file has to be loaded again before there is a digest
  // to ask for.
  list.SetDigestLoads(true);
  list.LoadFromFile(path);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.LoadedBytes(), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(list.LoadedSha256(), Sha256Hex(bytes));
  // A load that fails leaves no digest of the file before it behind.
  EXPECT_THROW(list.LoadFromFile(dir.Path("missing.csv")), EFOpenError);
  EXPECT_EQ(list.LoadedBytes(), -1);
  EXPECT_EQ(list.LoadedSha256(), "");
}

TEST(StringList, CommaTextSplitsIntoItems) {
  using Names = std::vector<std::string>;
  struct Case {
    std::string keyFields;
    Names names;
  } cases[] = {
      {"Code", {"Code"}},
      {"Code,Name", {"Code", "Name"}},
      {"Code, Name", {"Code", "Name"}},
      {"Code Name", {"Code", "Name"}},
      {"Code ,\t Name", {"Code", "Name"}},
      {"  \r\nCode", {"Code"}},
      {"Code;Name", {"Code;Name"}},
      {"Code,,Name", {"Code", "", "Name"}},
      {"Code, ,Name", {"Code", "", "Name"}},
      {"Code,", {"Code", ""}},
      {"Code, ", {"Code"}},  // the comma is not the last character
      {",", {"", ""}},
      {"", {}},
      {"   ", {}},
      {"\"Unit Price\",Code", {"Unit Price", "Code"}},
      {"\"a,b\" c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"open ended", {"open ended"}},
      {"Ad\xc7\xfd,Fiyat", {"Ad\xc7\xfd", "Fiyat"}},
      {std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    // A line already in the list shows that SetCommaText replaces and does not append, also for
    // texts that give no items.
    list.Add("old");
    list.SetCommaText(c.keyFields);
    Names items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
    EXPECT_EQ(items, c.names) << "comma text: [" << c.keyFields << "]";
  }
}

// Where a NUL ended the text, for those who must say so: its line, and the bytes not read.
TEST(StringList, ANulThatEndsTheTextIsPlacedOnItsLine) {
  const std::string big(std::size_t{17} << 20, 'x');  // indexed on a few threads
  const struct {
    const char* what;
    std::string text;
    int line;
    std::uint64_t after;
  } cases[] = {
      {"no NUL", "a\r\nb\r\n", 0, 0},
      {"a NUL that starts a line", std::string("a\r\nb\r\n\0cd", 9), 3, 2},
      {"a NUL inside a line", std::string("a\r\nb\0cd\r\n", 9), 2, 4},
      {"a NUL after a CR alone", std::string("a\r\0", 3), 2, 0},
      {"a NUL first", std::string("\0", 1), 1, 0},
      {"a NUL in a large text, inside a line", big + "\n" + big + std::string(1, '\0') + "tail", 2,
       4},
      {"a NUL in a large text, starting a line", big + "\n" + big + "\n" + std::string(1, '\0'), 3,
       0},
  };
  for (const auto& c : cases) {
    TStringList list;
    EXPECT_EQ(list.SetText(c.text), c.line > 0) << c.what;
    EXPECT_EQ(list.NulEnd().Line, c.line) << c.what;
    EXPECT_EQ(list.NulEnd().BytesAfter, c.after) << c.what;
  }
}
