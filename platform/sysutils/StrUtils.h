// Byte-text helpers. Text is bytes in the file's 8-bit code page; only ASCII is ever folded.
#pragma once

#include <string>
#include <string_view>

// True for the characters that trimming removes: codes 0 to 32.
inline bool IsTrimChar(char c) { return static_cast<unsigned char>(c) <= 32; }

// Removes the characters of codes 0 to 32 at both ends / at the start / at the end.
// TrimView is inline: the export and the check trim every value of a million records.
inline std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsTrimChar(s[b])) ++b;
  while (e > b && IsTrimChar(s[e - 1])) --e;
  return s.substr(b, e - b);
}
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Upper-cases a to z only; every other byte is left as it is.
inline char UpCaseAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares without regard to the letter case of a to z.
bool SameText(std::string_view a, std::string_view b);

// Reads a signed 32-bit integer the way the platform's StrToIntDef does: optional leading
// blanks, an optional sign, then decimal digits or hexadecimal ones after "$", "x", "X", "0x"
// or "0X". Anything else (an empty text, a trailing blank, a value out of range) gives def.
int StrToIntDef(std::string_view s, int def);
