// The text of a grid cell for the screen. A dataset's text is bytes in the list file's own
// code page; the window shows it as UTF-8 when the bytes are valid UTF-8, and as Windows-1254
// (the Turkish 8-bit code page) otherwise. Only the display converts: exports keep the bytes.
#pragma once

#include <QString>
#include <string_view>

// bytes as UTF-8 when they are valid UTF-8 (an incomplete sequence at the very end, as a field's
// cut to its size leaves, is dropped when a whole multi-byte sequence comes before it), else as
// Windows-1254, byte for byte. The five codes
// that Windows-1254 leaves undefined show as U+FFFD.
QString DecodeCellText(std::string_view bytes);

// The UTF-8 test of DecodeCellText: shortest forms only, no surrogates, nothing above
// U+10FFFF. Returns bytes.size() when all of it is valid; the length of the valid prefix when
// only an incomplete last sequence spoils it and the prefix holds a multi-byte sequence; npos
// otherwise.
std::size_t ValidUtf8Length(std::string_view bytes);

// One byte as Windows-1254.
char16_t Windows1254ToUnicode(unsigned char byte);
