// Loading lines: any bytes become lines at CR, LF and CR LF, up to the first NUL.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "platform/classes/StringList.h"

namespace {

std::string Joined(const TStringList& list) {
  std::string all;
  for (int i = 0; i < list.Count(); ++i) all += list.Get(i);
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = Bytes(data, size);
  TStringList lines;
  lines.SetText(std::string(input));

  // Nothing after a NUL is read; every other byte that is no line end is kept, in order.
  const std::string_view text = input.substr(0, input.find('\0'));
  std::string kept;
  std::size_t ends = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r')) ++ends;  // CR LF ends once
    } else {
      kept += text[i];
    }
  }
  Require(Joined(lines) == kept, "the lines hold every byte before the NUL but the line ends",
          Joined(lines), kept);
  for (int i = 0; i < lines.Count(); ++i)
    Require(lines.Get(i).find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
            "no line holds CR, LF or NUL", lines.Get(i));
  const bool unterminated = !text.empty() && text.back() != '\r' && text.back() != '\n';
  Require(static_cast<std::size_t>(lines.Count()) == ends + (unterminated ? 1 : 0),
          "one line per line end, and one for a last line without one", text);

  // Written with CR LF after every line and loaded again, the lines are the same; a second
  // write gives the same bytes.
  const std::string written = lines.Text();
  TStringList again;
  again.SetText(written);
  Require(again.Count() == lines.Count(), "the written lines load as as many lines", written);
  for (int i = 0; i < lines.Count(); ++i)
    Require(again.Get(i) == lines.Get(i), "a written line loads unchanged", lines.Get(i),
            again.Get(i));
  Require(again.Text() == written, "writing the loaded lines again gives the same bytes");

  // The file path loads what the text path loads.
  const std::string path = ScratchPath("lines.txt");
  WriteScratch(path, input);
  TStringList fromFile;
  fromFile.LoadFromFile(path);
  Require(fromFile.Text() == written, "a file loads as its bytes do", fromFile.Text(), written);
  return 0;
}
