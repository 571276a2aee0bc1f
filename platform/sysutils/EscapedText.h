// A value made fit to stand as one item of a line that people read and scripts split at TABs
// and line ends (a journal record, a TSV row).
#pragma once

#include <string>
#include <string_view>

// value with backslash, TAB, LF and CR written as \\, \t, \n and \r, and the other control
// codes (0 to 31, and 127) as \xNN (two lower-case hex digits); every other byte as it is.
std::string EscapeText(std::string_view value);

// The value that EscapeText made text of. An escape it does not know, or a backslash at the
// end, stays as it stands.
std::string UnescapeText(std::string_view text);
