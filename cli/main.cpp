// kelvaro-cli: the Kelvaro export without the window.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "platform/sysutils/Console.h"
#include "platform/sysutils/Language.h"
#include "plu/Texts.h"

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  // The user's language, decided once, before anything is said.
  SetTextLanguage(UserLanguage());
  int status;
  {
    const TUtf8Console console(std::cerr);
    const std::vector<std::string> args(argv + 1, argv + argc);
    status = RunCli(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
  }
  return status;
}
