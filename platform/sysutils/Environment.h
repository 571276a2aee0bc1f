// The process's environment.
#pragma once

#include <string>

// Sets the environment variable name to value for this process and the programs it starts.
void SetEnv(const std::string& name, const std::string& value);
// Removes the environment variable name.
void UnsetEnv(const std::string& name);
