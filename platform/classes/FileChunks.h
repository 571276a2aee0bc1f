// Reading a file piece by piece, for work that needs every byte once but not all at once
// (a digest, a copy): memory stays small however large the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Hands every byte of the file to take, in order, in pieces of at most 1 MiB, and returns how
// many bytes there were. Raises EFOpenError ("Cannot open file \"%s\". %s") when the file
// cannot be opened or read, and whatever take raises.
std::uint64_t ReadFileInChunks(const std::string& path,
                               const std::function<void(std::string_view)>& take);
