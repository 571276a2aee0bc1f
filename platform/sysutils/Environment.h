// The process's environment and the system's named locales.
#pragma once

#include <string>

// Sets the environment variable name to value for this process and the programs it starts.
void SetEnv(const std::string& name, const std::string& value);
// Removes the environment variable name.
void UnsetEnv(const std::string& name);

// The decimal separator of the system's locale named name ("tr_TR.UTF-8"), or "" when the
// system has no such locale (on Windows, which names its locales otherwise, always "").
std::string LocaleDecimalSeparator(const std::string& name);
