// Realistic PLU lists for the benchmarks: 21 comma-separated columns per line, CR LF after
// every line, Turkish names in Windows-1254 bytes. The same options always give the same bytes.
//
// Columns: Field1 sequence number, Field2 name (some longer than 17 bytes, some quoted because
// they hold a comma), Field3 department, Field4 product code, Field5 tax group, Field6 price in
// kurus, Field7 tare in grams, Field8 flag, Field9 unit (1 weighed, 2 counted), Field10 to
// Field20 plausible small numbers and a few words, Field21 the EAN-13 barcode.
#pragma once

#include <cstdint>
#include <string>

struct TPluListOptions {
  std::int64_t Lines = 1000000;
  std::uint64_t Seed = 20240611;
  // When >= 0: that line (0-based) is made exactly LongLineBytes long (line end not counted),
  // its Field20 carrying the extra text. The other lines are unchanged by it.
  std::int64_t LongLineAt = -1;
  std::size_t LongLineBytes = 5000;
};

// Appends line number index (0-based) of the list that options describe, with its CR LF.
void AppendPluLine(std::string& out, std::int64_t index, const TPluListOptions& options);

// Writes the whole list to path; returns the number of bytes written.
// Raises std::runtime_error when the file cannot be written.
std::uint64_t WritePluList(const std::string& path, const TPluListOptions& options);
