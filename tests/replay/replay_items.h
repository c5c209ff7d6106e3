// What the replay pins cover: every game of the data folder (roms/), every
// 32X image of 32x/ (on the 32X boot ROMs that tests/mars assembles) and
// every CD disc of cd/ (on the busy boot ROM of support/cd_boot.h, which
// reads the disc, moves its sectors, draws with the stamp unit and plays
// PCM), the test images the other test folders assemble, and two CD discs
// written here; with every pin file of tests/data/pins/ whose item is not
// found, so that it says so.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace replay {

enum class Kind { kGenesis, kMars, kCd };

struct Item {
  std::string name;  // "roms/game.bin", "assembled/hv_poll.bin": the pin's path without ".pin"
  Kind kind = Kind::kGenesis;
  std::filesystem::path file;               // the item's file; empty for a disc written here
  std::vector<std::filesystem::path> boot;  // the boot ROMs it runs on (32X: 68000, master, slave)
  bool busyBoot = false;                    // a CD item on the busy boot ROM, written for the run
  int writtenDisc = 0;                      // 1: the CD test disc, 2: the busy CD machine's disc
  std::string absent;                       // why it cannot run, empty when it can
};

// Every item, sorted by name.
std::vector<Item> Items();
// The folder of the pin files, and one item's pin file.
std::filesystem::path PinFolder();
std::filesystem::path PinPath(const std::string& name);
// The hashed columns of a kind, in the order of a pin line.
std::vector<std::string> Columns(Kind kind);

}  // namespace replay
