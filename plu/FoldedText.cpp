#include "plu/FoldedText.h"

#include "platform/sysutils/CodePage.h"

namespace {

// The next code point of valid UTF-8 at pos, which moves past it.
char32_t NextUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) code = (code << 6) | (byte(pos + i) & 0x3F);
  pos += length;
  return code;
}

char32_t Fold(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  switch (c) {  // i is folded above, with the other ASCII letters
    case U'ı':
    case U'İ':
      return U'I';
    case U'ç':
      return U'Ç';
    case U'ğ':
      return U'Ğ';
    case U'ö':
      return U'Ö';
    case U'ş':
      return U'Ş';
    case U'ü':
      return U'Ü';
    default:
      return c;
  }
}

// What ends a word: blanks, controls and punctuation (ASCII's, Latin-1's and the general
// punctuation that Windows-1254 holds, such as dashes and quotes).
bool Separates(char32_t c) {
  if (c < 0x80)
    return !((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'));
  return (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x206F);
}

}  // namespace

void FoldText(std::string_view text, std::u32string& folded) {
  folded.clear();
  const std::size_t valid = ValidUtf8Length(text);
  if (valid != std::string_view::npos) {
    const std::string_view utf8 = text.substr(0, valid);  // a cut last character dropped
    for (std::size_t pos = 0; pos < utf8.size();) folded += Fold(NextUtf8(utf8, pos));
  } else {
    for (const char byte : text) folded += Fold(Windows1254ToUnicode(static_cast<unsigned char>(byte)));
  }
}

TFoldedMatch::TFoldedMatch(std::string_view text) { FoldText(text, FText); }

bool TFoldedMatch::Start(std::string_view value) {
  if (FText.empty()) return false;
  FoldText(value, FValue);
  return std::u32string_view(FValue).starts_with(FText);
}

bool TFoldedMatch::WordStart(std::string_view value) {
  if (FText.empty()) return false;
  FoldText(value, FValue);
  const std::u32string_view chars(FValue);
  for (std::size_t i = 0; i + FText.size() <= chars.size(); ++i) {
    if ((i == 0 || Separates(chars[i - 1])) && chars.substr(i).starts_with(FText)) return true;
  }
  return false;
}
