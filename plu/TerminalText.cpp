/*
 * Decodes list bytes to UTF-8 and spells out control characters as escapes. TerminalText returns
 * early for printable ASCII and for decoded text without controls, and rebuilds the string only
 * otherwise. DisplayWidth counts the code points of text already in UTF-8.
 */
#include "plu/TerminalText.h"

#include <algorithm>
#include <cstdio>

#include "platform/sysutils/CodePage.h"

std::string TerminalText(std::string_view bytes) {
  // Printable ASCII, most of a list, stands as it is.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return std::string(bytes);
  std::string utf8 = DisplayUtf8(bytes);
  // Without a control character (C0, DEL, C1 as UTF-8) it stands as decoded.
  const auto control = [](std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x20 || c == 0x7F ||
          (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F))
        return true;
    }
    return false;
  };
  if (!control(utf8)) return utf8;
  std::string text;
  text.reserve(utf8.size());
  char escape[8];
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\t') {
      text += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      text += escape;
    } else if (c == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {  // U+0080 to U+009F
      // For C2 80 to C2 9F the second byte equals the code point; ++i steps over it.
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  // Bytes 10xxxxxx continue a character, so "Ç" (C3 87) counts once.
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  return width;
}
