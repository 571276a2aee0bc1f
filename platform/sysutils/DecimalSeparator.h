// The decimal separator of the user's locale: the one rule by which the window and kelvaro-cli
// show numbers, so that both show a price alike. The locale seam of the platform layer.
#pragma once

#include <string>

// The first of LC_ALL, LC_NUMERIC and LANG that is set (an empty one counts as unset) names
// the locale; its separator comes from the system's data for it when that locale is
// installed, else from the language's usual one (a comma for Turkish and most European
// languages). "." for C, POSIX or no locale. On Windows, where nobody sets these variables, the
// separator of the user's regional settings (GetLocaleInfoEx).
std::string UserDecimalSeparator();
