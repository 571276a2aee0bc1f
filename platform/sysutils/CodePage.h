// The list's bytes read as characters for a screen. A list file carries no mark of its code
// page: text that is valid UTF-8 is taken as UTF-8, anything else as Windows-1254 (the Turkish
// 8-bit code page). Only what is shown converts; exports keep the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-8 test of the display rule: shortest forms only, no surrogates, nothing above
// U+10FFFF. Returns bytes.size() when all of it is valid; the length of the valid prefix when
// only an incomplete last sequence spoils it and the prefix holds a multi-byte sequence (as a
// field's cut to its size leaves); npos otherwise.
std::size_t ValidUtf8Length(std::string_view bytes);

// One byte as Windows-1254; the five codes that the code page leaves undefined give U+FFFD.
char16_t Windows1254ToUnicode(unsigned char byte);

// bytes as UTF-8 by the display rule: the valid UTF-8 prefix that ValidUtf8Length gives (an
// incomplete last sequence dropped), else every byte as Windows-1254.
std::string DisplayUtf8(std::string_view bytes);

// bytes as UTF-8 throughout, for a text whose parts come some in UTF-8 and some in an 8-bit
// code page (a message in UTF-8 naming a file whose name is in the ANSI code page): every
// valid UTF-8 sequence stays, every other byte becomes the character single gives for it.
std::string Utf8WithSingleBytes(std::string_view bytes, char16_t (*single)(unsigned char));
