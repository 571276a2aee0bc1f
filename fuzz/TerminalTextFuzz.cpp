// The list's bytes as the grid, kelvaro-cli show and check put them on a screen, on any bytes:
// the result is valid UTF-8, valid UTF-8 input passes unchanged, any other input gives one
// character a byte, and the terminal form holds no control character at all.
#include "plu/TerminalText.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sysutils/CodePage.h"

namespace {

bool IsValidUtf8(std::string_view text) { return ValidUtf8Length(text) == text.size(); }

// A C0 code, DEL, or a C1 code (U+0080 to U+009F, in UTF-8 C2 80 to C2 9F).
bool HasControl(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = Bytes(data, size);
  const std::string shown = DisplayUtf8(bytes);
  Require(IsValidUtf8(shown), "the display text is valid UTF-8", bytes, shown);
  const std::size_t valid = ValidUtf8Length(bytes);
  if (valid == bytes.size())
    Require(shown == bytes, "valid UTF-8 is shown unchanged", bytes, shown);
  else if (valid == std::string_view::npos)
    Require(DisplayWidth(shown) == bytes.size(), "Windows-1254 gives one character a byte", bytes,
            shown);
  else
    Require(shown == bytes.substr(0, valid), "a cut last sequence is dropped", bytes, shown);

  const std::string terminal = TerminalText(bytes);
  Require(IsValidUtf8(terminal), "the terminal text is valid UTF-8", bytes, terminal);
  Require(!HasControl(terminal), "the terminal text holds no control character", bytes, terminal);
  Require(DisplayWidth(terminal) >= DisplayWidth(shown), "escapes only widen the text", bytes,
          terminal);
  return 0;
}
