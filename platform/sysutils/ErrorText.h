// For tests: the text of the exception that an action raises.
#pragma once

#include <exception>
#include <functional>
#include <string>

// What f raises, as its what() text; "(no error)" when it returns normally.
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}
