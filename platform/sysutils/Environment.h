// The process's environment.
#pragma once

#include <string>
#include <vector>

// Sets the environment variable name to value for this process and the programs it starts.
void SetEnv(const std::string& name, const std::string& value);
// Removes the environment variable name.
void UnsetEnv(const std::string& name);
// What separates the directories of PATH: ':', on Windows ';'.
extern const char kPathListSeparator;
// The directories of PATH in order, split at kPathListSeparator; an empty entry stays ""
// (the current directory). None when PATH is not set.
std::vector<std::string> PathDirectories();
