// What the launch does alike on every system (LaunchCommon.cpp), for Launch.cpp and
// LaunchWin.cpp: the kept tail of a batch file's output and the lines made of it.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/launch/Launch.h"

// The last kLaunchOutputBytes bytes of a batch file's output; no allocation, so that a forked
// process may keep it.
struct TLaunchTail {
  char Bytes[kLaunchOutputBytes];
  std::size_t Next = 0;  // where the next byte goes
  std::size_t Size = 0;
  bool Cut = false;
  char LastDropped = '\n';

  void Add(const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (Size == sizeof Bytes) {
        LastDropped = Bytes[Next];
        Cut = true;
      } else {
        ++Size;
      }
      Bytes[Next] = data[i];
      Next = (Next + 1) % sizeof Bytes;
    }
  }
  // Whether the kept bytes begin a line (nothing was dropped, or a line end was last).
  bool StartsLine() const { return !Cut || LastDropped == '\n'; }
  // The index of the oldest kept byte; the kept bytes run from there, round the end.
  std::size_t Start() const { return (Next + sizeof Bytes - Size) % sizeof Bytes; }
};

// Sets report's Output and OutputCut from the kept bytes: split at LF, a CR before it
// dropped, a first piece that is not a whole line dropped, the last kLaunchOutputLines lines.
void SetLaunchOutput(TLaunchReport& report, std::string_view bytes, bool startsLine, bool cut);
