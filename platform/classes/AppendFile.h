// Appending whole records to a file that only ever grows (a journal), so that a crash or a
// full disk never harms what is already in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends record at the end of the file at path, creating the file (with the bits the process
// gives any new file) when missing, in one write, and returns once the bytes are on the disk.
// When the file does not end with lineEnd (a record that an earlier crash left torn), lineEnd
// goes first, so that the torn piece stays apart from the new record.
//
// Other appenders through this function wait for each other, so records never interleave.
// A write or flush that fails (a full disk, a file size limit) cuts the file back to the
// length it had, so a failed append leaves nothing behind but what a crash could.
// Returns 0, or the system's error code (SysErrorMessage gives its text).
int AppendRecord(const std::string& path, std::string_view record, char lineEnd = '\n');

// Keeps such a file bounded: when the file at path holds atBytes or more, it becomes
// rotatedPath (replacing the file there), so that the next AppendRecord starts path anew. Done
// as a step among AppendRecord's appenders, so that no record is lost or split, and once only
// when several rotate at the same time. A missing file is left alone. Returns 0, or the
// system's error code.
int RotateRecords(const std::string& path, const std::string& rotatedPath, std::uint64_t atBytes);
