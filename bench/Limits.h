// The machine's own limit for the export's work, measured in the same run as the figures:
// reading the list whole into memory, writing as many bytes as PLUDAT holds, flushing them to
// the disk and putting them in place of an existing file.
#pragma once

#include <cstdint>
#include <string>

// Seconds to read every byte of path into fresh memory that asks for 2 MiB pages, as Kelvaro's
// loader does (open, size, read, close). Raises std::runtime_error when it cannot be read.
double ReadListSeconds(const std::string& path);

// The floor of the export: the least that any program writing PLUDAT safely does. Read the list
// whole (into fresh memory asking for 2 MiB pages, as Kelvaro's loader does), write `bytes`
// bytes to a new temporary file in 1 MiB pieces, flush them to the disk, rename the file over an
// existing one of that size and flush the directory. Each step's seconds, and their sum.
struct TFloor {
  double Read = 0, Write = 0, Flush = 0, Replace = 0;
  double Total() const { return Read + Write + Flush + Replace; }
};

// target is made (outside the timing) when missing, so that the rename replaces a file whose
// blocks the file system must free, as PLUDAT's replace does. With writeBackStep, the disk's
// write of every writeBackStep bytes is begun as soon as they are written (sync_file_range), as
// Kelvaro's safe writer does, so that the flush overlaps the write: not the floor's own steps
// then, but what they come to done that way. Raises std::runtime_error when a step fails.
TFloor FloorSeconds(const std::string& list, std::uint64_t bytes, const std::string& target,
                    std::uint64_t writeBackStep = 0);
