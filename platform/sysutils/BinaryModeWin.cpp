// Linked into every Windows program: the C runtime's default open mode becomes binary before
// main, so that no file opened without an explicit mode (a std::ofstream in a test, a fopen
// "r") turns LF into CR LF on the way out or drops CR on the way in. The program's own opens
// ask for binary mode themselves.
#include <fcntl.h>
#include <stdlib.h>

namespace {
const int kBinaryMode = (*__p__fmode() = _O_BINARY, 0);
}  // namespace
