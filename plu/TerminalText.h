// The list's bytes as people read them on a terminal or in a message: decoded as the window
// decodes them, with nothing in them that could break a line or a column.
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
