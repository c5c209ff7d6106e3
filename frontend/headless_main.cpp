// Headless runner: loads a cartridge and steps frames without a window.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROM [--frames N]\n", argv[0]);
    return 2;
  }
  std::fprintf(stderr, "kivo-headless: ROM loading is not built yet\n");
  return 1;
}
