// The list's bytes read as characters for a screen. A list file carries no mark of its code
// page: text that is valid UTF-8 is taken as UTF-8, anything else as Windows-1254 (the Turkish
// 8-bit code page). What is shown converts; exports keep the bytes unless asked for
// Windows-1254 (TTextEncoding), the scales' code page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The UTF-8 test of the display rule: shortest forms only, no surrogates, nothing above
// U+10FFFF. Returns bytes.size() when all of it is valid; the length of the valid prefix when
// only an incomplete last sequence spoils it and the prefix holds a multi-byte sequence (as a
// field's cut to its size leaves); npos otherwise.
std::size_t ValidUtf8Length(std::string_view bytes);

// One byte as Windows-1254; the seven codes that the code page leaves undefined give U+FFFD.
char16_t Windows1254ToUnicode(unsigned char byte);

// bytes as UTF-8 by the display rule: the valid UTF-8 prefix that ValidUtf8Length gives (an
// incomplete last sequence dropped), else every byte as Windows-1254.
std::string DisplayUtf8(std::string_view bytes);

// bytes as UTF-8 throughout, for a text whose parts come some in UTF-8 and some in an 8-bit
// code page (a message in UTF-8 naming a file whose name is in the ANSI code page): every
// valid UTF-8 sequence stays, every other byte becomes the character single gives for it.
std::string Utf8WithSingleBytes(std::string_view bytes, char16_t (*single)(unsigned char));

// One character (below U+10000) as Windows-1254: the byte that Windows1254ToUnicode reads as c;
// none for a character the code page does not hold (and for U+FFFD).
std::optional<unsigned char> UnicodeToWindows1254(char16_t c);

// Whether bytes hold a character beyond ASCII and are valid UTF-8 whole (ValidUtf8Length):
// the text that a spreadsheet's "CSV (UTF-8)" writes, as opposed to single-byte text.
bool IsNonAsciiUtf8(std::string_view bytes);

// How a list's text values go into a file for the scales: as the list's bytes stand, or in
// Windows-1254, their code page. Named "bytes" and "windows-1254" (TextEncodingName).
enum class TTextEncoding { Bytes, Windows1254 };

const char* TextEncodingName(TTextEncoding encoding);
// The encoding named name (ASCII case ignored); none for an unknown name.
std::optional<TTextEncoding> TextEncodingByName(std::string_view name);

// A list's value as encoding writes it: with Windows1254, a value that IsNonAsciiUtf8 is
// converted character by character, each character with no Windows-1254 form becoming "?";
// any other value (ASCII, or not valid UTF-8 and so single-byte already) stays as it is, as
// every value does with Bytes. Returns value itself or a view of out, which then holds the
// conversion (one byte per character); unmapped, when given, is set to the number of "?" made.
std::string_view EncodedText(TTextEncoding encoding, std::string_view value, std::string& out,
                             std::size_t* unmapped = nullptr);

// bytes read as Windows-1254, as UTF-8 (every byte one character; undefined codes U+FFFD).
std::string Windows1254ToUtf8(std::string_view bytes);
