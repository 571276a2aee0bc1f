#include "platform/sysutils/Console.h"

// POSIX streams carry bytes as they are.
void UseBinaryStandardStreams() {}
