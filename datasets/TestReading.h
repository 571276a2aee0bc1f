// For tests: lists whose lines stress the delimited split and the field value's rule, for
// comparing two ways of reading them; a field and a dataset that read in ways of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datasets/SdfDataSet.h"

// A field whose text is its own: its value with "!" after it.
class TLoudField : public TStringField {
 public:
  using TStringField::TStringField;
  bool AsStringIsStoredText() const override { return false; }

 protected:
  std::string GetAsString() const override { return TStringField::GetAsString() + "!"; }
};

// A list whose fields are separated by semicolons, read by a subclass's own conversion.
class TSemicolonList : public TSdfDataSet {
 protected:
  bool FetchSplitsInPlace() const override { return false; }
  std::string LineToRecord(std::string_view line) const override {
    std::string commas(line);
    for (char& c : commas)
      if (c == ';') c = ',';
    return TSdfDataSet::LineToRecord(commas);
  }
};

// Quotes opened and not closed, doubled quotes, text after a closing quote, blank and
// whitespace-only lines, a lone CR and a lone LF (line ends of their own once loaded), a
// 5,000-byte line, Windows-1254 bytes, values longer than 65 bytes, lines of fewer and of more
// fields than 21, leading control characters, a last line without its line end.
inline const std::string kAwkwardLines =
    "1,ELMA,KG,1001,,1250,1,1,0,0,0,0,0,0,0,0,0,0,0,0,8690000010004\r\n"
    "\r\n"
    "   \t \x01\r\n"
    "\"unclosed,2,3,4\r\n"
    "\"a\"\"b\",\"\"\"\",\"\",x\r\n"
    "\"q\"junk,\"r\" ,\"s\"t\",u\r\n"
    "\"closed\"then dropped,next\r\n"
    "lone\rcr,1\nlone lf,2\r\n"
    "9," +
    std::string(4990, 'N') +
    ",3,4,5,6,7,8\r\n"
    "3,KA\xDE"
    "AR PEYN\xDDR\xDD TAM YA\xD0LI,\xFE\xFC,1003,,18990,1,1\r\n"
    "4," +
    std::string(100, 'L') + "," + std::string(70, 'M') +
    ",1004\r\n"
    "5,ONLY\r\n"
    "6,,,,,,,\r\n"
    "\x01\x02 7, \x1f"
    "8 ,  padded  ,\t9\t\r\n"
    "ab\"cd,e\"\",\"f,g\",h\r\n"
    "\"tab\tinside\",\"quote\" ,x\r\n"
    "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\r\n"
    ",\r\n"
    "last,line without its end";

// A PLU list of `lines` lines drawn from a fixed seed: mostly plain 21-field lines, with
// quoted names (some holding commas or doubled quotes, a few never closed), Turkish letters
// in Windows-1254, names and values longer than 65 bytes, blank, short and padded lines, TABs
// and control characters, and CR, LF or CR LF line ends.
inline std::string GeneratedPluList(int lines, std::uint64_t seed) {
  std::uint64_t state = seed;
  const auto next = [&](std::uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  static const char* const kNames[] = {"ELMA AMASYA",
                                       "KA\xDE"
                                       "AR PEYN\xDDR\xDD",
                                       "\xDE\x45KER",
                                       "S\xDCT 1 LT",
                                       "DOMATES, SALKIM",
                                       "\"Q\" BRAND",
                                       "  BOSLUKLU  ",
                                       "YO\xD0URT\tTAM"};
  std::string out;
  for (int i = 0; i < lines; ++i) {
    const auto kind = next(100);
    std::string line;
    if (kind < 3) {
      line = kind == 0 ? "" : kind == 1 ? "  \t " : "\x01";
    } else {
      std::string name = kNames[next(8)];
      if (next(10) == 0) name += std::string(next(80), 'X');
      const auto quoting = next(20);
      if (quoting < 3)
        name = "\"" + name + "\"";
      else if (quoting == 3)
        name = "\"" + name + "\"\"x\"";
      else if (quoting == 4)
        name = "\"" + name;  // never closed: the rest of the line is the name
      line = std::to_string(i + 1) + "," + name + ",KG," + std::to_string(1000 + next(5000)) +
             (next(15) == 0 ? "  " : "") + ",," + std::to_string(next(100000)) + "," +
             std::to_string(next(3));
      if (next(12) != 0) line += "," + std::to_string(next(2));
      const auto more = next(16);
      for (std::uint64_t f = 0; f < more; ++f) line += "," + std::to_string(next(1000));
    }
    const auto end = next(20);
    out += line + (end == 0 ? "\r" : end == 1 ? "\n" : "\r\n");
  }
  return out;
}
