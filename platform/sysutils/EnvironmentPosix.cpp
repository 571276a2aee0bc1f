/*
 * Hands the environment calls to setenv, whose 1 replaces an existing value, and unsetenv.
 */
#include <cstdlib>

#include "platform/sysutils/Environment.h"

const char kPathListSeparator = ':';

void SetEnv(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }
