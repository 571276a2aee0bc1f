// Helpers shared by the fuzz targets: property checks that abort (so the fuzzer reports the
// input), splitting an input into its parts, and scratch files of the running process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Aborts with what and the offending values when ok is false.
void Require(bool ok, const char* what, std::string_view a = {}, std::string_view b = {});

// The input as bytes.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Takes the first byte off input ("" gives def).
unsigned char TakeByte(std::string_view& input, unsigned char def = 0);

// An input whose first byte names a separator: "|a|b|rest" gives {"a", "b"} for count 2 and
// leaves "rest". Parts that the input lacks are empty; without a separator nothing is taken.
std::vector<std::string_view> TakeParts(std::string_view& input, std::size_t count);

// A file of this process's own scratch directory (removed when the process ends).
std::string ScratchPath(const std::string& name);
void WriteScratch(const std::string& path, std::string_view bytes);
std::string ReadScratch(const std::string& path);
