// What kelvaro-cli prints for people: the list's bytes decoded as the window decodes them, and
// numbers with the user's decimal separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// bytes as UTF-8 by the window's rule (DisplayUtf8: UTF-8 where valid, else Windows-1254), with
// every control character made visible, so that a value can neither break a line or a column
// nor send the terminal a command: TAB as \t, the other C0 codes and DEL as \xNN, the C1
// codes as \u00NN.
std::string TerminalText(std::string_view bytes);

// The characters a terminal shows for utf8 (code points; every character counts one).
std::size_t DisplayWidth(std::string_view utf8);

// The decimal separator of the user's locale, found as the window finds it: the first of
// LC_ALL, LC_NUMERIC and LANG that is set names the locale; its separator comes from the
// system's data for it when that locale is installed, else from the language's usual one
// (a comma for Turkish and most European languages). "." for C, POSIX or no locale.
std::string UserDecimalSeparator();
