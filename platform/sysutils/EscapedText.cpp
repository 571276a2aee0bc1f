/*
 * Turns backslashes and control bytes into printable escapes and back, each way in one pass over
 * the bytes. As the backslash is itself escaped, UnescapeText gives back exactly what EscapeText
 * was given. A new escape has to go into both functions.
 */
#include "platform/sysutils/EscapedText.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapeText(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (const char c : value) {
    // char may be signed: 0xC5 must count as 197 here, as -59 would fall below 32 and be escaped.
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        text += "\\\\";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      default:
        if (code < 32 || code == 127) {
          text += "\\x";
          text += kHex[code >> 4];
          text += kHex[code & 15];
        } else {
          text += c;
        }
    }
  }
  return text;
}

std::string UnescapeText(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      value += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '\\' || next == 't' || next == 'n' || next == 'r') {
      value += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 &&
               HexValue(text[i + 3]) >= 0) {
      value += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      // With the loop's own step this passes the four characters of "\x07", whose value is 0 * 16
      // + 7.
      i += 3;
    } else {
      // Only the backslash is taken; the character after it gets its own turn, so "\q" stays "\q".
      value += '\\';
    }
  }
  return value;
}
