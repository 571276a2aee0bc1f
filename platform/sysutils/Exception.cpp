/*
 * Formats message text in two passes, one to measure and one to write, and hands exceptions to a
 * single replaceable handler shared by the whole process.
 */
#include "platform/sysutils/Exception.h"

#include <cstdarg>
#include <cstdio>

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // Measuring uses up the list it is given, so it gets a copy and args stays fresh for the writing
  // pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // For "%d" with 42, n is 2 and the limit 3: the terminator lands on the string's own. A negative
  // n (a formatting error) leaves out empty.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  va_end(args);
  return out;
}

namespace {

// Built at the first call, so it is ready even for code that runs during static initialisation.
TExceptionHandler& ApplicationHandler() {
  static TExceptionHandler handler;
  return handler;
}

}  // namespace

void SetApplicationExceptionHandler(TExceptionHandler handler) {
  ApplicationHandler() = std::move(handler);
}

void HandleApplicationException(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  if (ApplicationHandler())
    ApplicationHandler()(e);
  else
    std::fprintf(stderr, "%s\n", e.what());
}
