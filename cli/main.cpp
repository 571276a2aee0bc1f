// kelvaro-cli: the Kelvaro export without the window.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/sysutils/Console.h"

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunCli(args, std::cin, std::cout, std::cerr);
}
