// The program's entry: the user's command line (a ROM file name and the
// options of the command-line parser) goes to the run as it is; --help
// prints the usage instead.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/platform/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> commandLine(argv + 1, argv + argc);
  for (const std::string& a : commandLine) {
    if (a == "--help" || a == "-help" || a == "-h") {
      std::fputs(kCommandLineUsage, stdout);
      return 0;
    }
  }
  return RunProgram(commandLine, nullptr);
}
