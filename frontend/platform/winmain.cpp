// The program's entry: the user's command line (a ROM file name and the
// options of the command-line parser) goes to the run as it is.
#include <string>
#include <vector>

#include "frontend/platform/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> commandLine(argv + 1, argv + argc);
  return RunProgram(commandLine, nullptr);
}
