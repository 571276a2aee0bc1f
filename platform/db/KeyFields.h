// The key-field list of a record search: one string naming the fields, split into names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits keyFields into field names, left to right. Names are separated by a comma or by
// characters of codes 1 to 32 (so "Code, Name" and "Code Name" both give Code and Name); a
// name in double quotes may hold blanks and commas, and two double quotes inside it stand for
// one (an unclosed quote runs to the end). Two commas in a row give an empty name between
// them, and so does a comma that ends the string after it. A semicolon is an ordinary
// character, as are those of codes 0 and 128 and up.
std::vector<std::string> SplitKeyFields(std::string_view keyFields);
