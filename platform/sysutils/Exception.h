// The platform's exception family. Every failure in Kelvaro is one of these; what() is the
// text the user sees, already complete ("Cannot open file \"/x/y\". No such file or directory").
#pragma once

#include <exception>
#include <functional>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};

// A text that is no number ("'%s' is not a valid floating point value"), and the like.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The silent exception: ends the current operation without an error display.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A duplicate component or field-definition name ("A component named %s already exists").
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

// Where exceptions go that must not leave the call they happen in (a failing OnFilterRecord,
// a failing write-back while a dataset is destroyed): the application's exception handler.
// The window installs its error display here; with none installed the text goes to stderr.
// An EAbort is silent and reaches no handler.
using TExceptionHandler = std::function<void(const std::exception&)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
void HandleApplicationException(const std::exception& e);

// printf-style formatting into a std::string, for the platform's message templates.
// (MinGW's formats are the C99 ones of __USE_MINGW_ANSI_STDIO, which GCC calls gnu_printf.)
#ifdef __MINGW32__
std::string Format(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif
