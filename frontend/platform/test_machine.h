// A built-in stand-in game for test runs of the program: a fixed picture of
// colour bars inside a white border and a 440 Hz tone, one frame at a time.
#pragma once

void InstallTestMachine();
// The colour of bar i (0-7) of the test picture (0xRRGGBB).
unsigned TestMachineBarColor(int i);
