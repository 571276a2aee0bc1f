#include <cstdlib>

#include "platform/sysutils/Environment.h"

const char kPathListSeparator = ';';

// _putenv_s keeps the C runtime's copy (getenv) and the process's block (what a started
// program inherits) in step; an empty value removes the variable.
void SetEnv(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name) { ::_putenv_s(name.c_str(), ""); }
