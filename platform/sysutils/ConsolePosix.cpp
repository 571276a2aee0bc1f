#include <ostream>

#include "platform/sysutils/Console.h"

// POSIX streams carry bytes as they are.
void UseBinaryStandardStreams() {}

struct TUtf8Console::TState {};

// The terminal takes the locale's encoding, which the system's texts already use.
TUtf8Console::TUtf8Console(std::ostream&) {}
TUtf8Console::~TUtf8Console() = default;

std::string ErrorStreamText(std::string_view text) { return std::string(text); }
