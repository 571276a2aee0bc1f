// The in-process figures: the PLU list's dataset, set up as the window sets it up.
#pragma once

#include <cstdint>
#include <string>

// Seconds that TSdfDataSet::Open takes on the list at path (the close is not counted).
double OpenSeconds(const std::string& path);

// Seconds of a full walk of the open list at path: First, then Next to the end, reading
// Field2, Field4, Field6 and Field8 of every record as text. records gets the number walked.
double WalkSeconds(const std::string& path, std::int64_t& records);
