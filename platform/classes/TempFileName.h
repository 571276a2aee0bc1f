// The names of the safe file writer's temporary files, ".NAME.XXXXXX" beside the file NAME,
// and how the writer knows a leftover of its own among the other files of a directory.
#pragma once

#include <string>
#include <string_view>

// A fresh name for a temporary file beside the file called base (a name without directory):
// "." base "." and six letters or digits, random but for the last, which is a check on the rest.
std::string NewTempFileName(std::string_view base);

// Whether name is one that NewTempFileName(base) gives.
bool IsTempFileName(std::string_view name, std::string_view base);
