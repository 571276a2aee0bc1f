// The standard streams of a command-line program.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

// Makes standard input, output and error pass bytes unchanged: on Windows the C runtime opens
// them in text mode, which turns every LF written into CR LF. Nothing to do elsewhere. Call it
// first thing in main.
void UseBinaryStandardStreams();

// For as long as it lives, the program's text reaches the user as UTF-8, which is what the
// program writes (the catalog's texts, show's values). On Windows: a console shows UTF-8 (its
// output code page is set to UTF-8 and put back afterwards, also when Ctrl+C ends the
// program), and what goes to err becomes UTF-8 throughout, whether it goes to a console or to a
// file: the bytes of a system text or a file name in the ANSI code page become their UTF-8.
// out passes as it is (diff --tsv gives a value's bytes unchanged). Nothing to do elsewhere,
// where the system's texts are already in the locale's encoding.
// REQUIRES: err outlives this object.
class TUtf8Console {
 public:
  explicit TUtf8Console(std::ostream& err);
  ~TUtf8Console();
  TUtf8Console(const TUtf8Console&) = delete;
  TUtf8Console& operator=(const TUtf8Console&) = delete;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// What the error stream carries of text under TUtf8Console: on Windows text made UTF-8 throughout
// (Utf8WithSingleBytes with the ANSI code page), elsewhere text as it is.
std::string ErrorStreamText(std::string_view text);
