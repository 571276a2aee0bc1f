// The machine's own limit for the export's work, measured in the same run as the figures:
// reading a file whole into memory and writing a given number of bytes to a new file.
#pragma once

#include <cstdint>
#include <string>

// Seconds to read every byte of path into freshly allocated memory (open, size, read, close).
// Raises std::runtime_error when the file cannot be read.
double ReadWholeSeconds(const std::string& path);

// The same into memory that asks for 2 MiB pages (as Kelvaro's loader does), for comparison:
// on a virtual machine the 4 KiB page faults can cost more than the copy itself.
double ReadWholeHugePagesSeconds(const std::string& path);

// Seconds to create path and write bytes bytes to it in 1 MiB pieces, then close it; an
// existing file of that name is removed first, outside the timing, and the new one after.
// Raises std::runtime_error when the file cannot be written.
double WriteBytesSeconds(const std::string& path, std::uint64_t bytes);
