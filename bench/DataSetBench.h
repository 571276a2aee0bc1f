// The in-process figures: the PLU list's dataset, set up as the window sets it up.
#pragma once

#include <cstdint>
#include <string>

// Seconds that TSdfDataSet::Open takes on the list at path (the close is not counted).
double OpenSeconds(const std::string& path);

// Seconds of a full walk of the open list at path: First, then Next to the end, reading
// Field2, Field4, Field6 and Field8 of every record as text. records gets the number walked.
double WalkSeconds(const std::string& path, std::int64_t& records);

// Seconds that the export's reading takes on the open list at path: the same four fields of
// every record through ReadRecords (the bulk reader, on the threads the process may use).
// records gets the number read.
double BulkReadSeconds(const std::string& path, std::int64_t& records);

// Seconds of WritePluDat from the open list at path to the file out (the safe writer's flush
// and replace included). With byWalk, the list has a scroll handler that does nothing, which
// makes the export walk record by record as it did before the bulk reader.
double ExportSeconds(const std::string& path, const std::string& out, bool byWalk);
