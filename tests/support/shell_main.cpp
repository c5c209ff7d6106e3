// The main of the test programs that link the shell: the machine's requests
// go to the program around it, as in the real program.
#include <gtest/gtest.h>

#include "frontend/app.h"

int main(int argc, char** argv) {
  InstallShellServices();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
