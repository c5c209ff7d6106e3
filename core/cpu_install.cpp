/*
 * Describes the main 68000's address space to the CPU core and brings the CPU to its reset state.
 * InitMain68k installs the map lists once; ResetMain68k then fills the fetch list for the chosen
 * system before it resets the CPU. The data lists are constant, while the fetch list changes with
 * the ROM size and the system.
 */
#include "core/cpu_install.h"

#include <cstring>

#include "core/main_bus.h"
#include "core/memory.h"

FetchRegion Main68kFetchList[8] = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0}};
uint32_t PrgRamBank;

namespace {
void* Handler(uint32_t (*f)(uint32_t)) { return reinterpret_cast<void*>(f); }
void* Handler(void (*f)(uint32_t, uint32_t)) { return reinterpret_cast<void*>(f); }

FetchRegion Region(uint32_t first, uint32_t last, const uint8_t* buffer) {
  // The base is biased by the region's start, so base plus a 68000 address is the host address:
  // with first 0xFF0000, address 0xFF0010 lands on buffer + 0x10.
  return {first, last, reinterpret_cast<uintptr_t>(buffer) - first};
}
constexpr FetchRegion kEnd = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};

void MainResetCallback() {}
}  // namespace

const M68kDataRegion Main68kReadByteList[4] = {
    {0x000000, 0x3FFFFF, nullptr, nullptr},
    {0xFF0000, 0xFFFFFF, nullptr, Main68kRam},
    {0x400000, 0xFEFFFF, Handler(Main68kReadByte), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};
const M68kDataRegion Main68kReadWordList[4] = {
    {0x000000, 0x3FFFFF, nullptr, nullptr},
    {0xFF0000, 0xFFFFFF, nullptr, Main68kRam},
    {0x400000, 0xFEFFFF, Handler(Main68kReadWord), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};
// Unlike the read lists, these have no row of their own for 0x000000-0x3FFFFF: writes there go to
// the bus handler too.
const M68kDataRegion Main68kWriteByteList[3] = {
    {0xFF0000, 0xFFFFFF, nullptr, Main68kRam},
    {0x000000, 0xFEFFFF, Handler(Main68kWriteByte), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};
const M68kDataRegion Main68kWriteWordList[3] = {
    {0xFF0000, 0xFFFFFF, nullptr, Main68kRam},
    {0x000000, 0xFEFFFF, Handler(Main68kWriteWord), nullptr},
    {0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, nullptr},
};

int InitMain68k() {
  M68kContext image;
  std::memset(&image, 0, sizeof image);
  M68kMapSet maps{Main68kFetchList, Main68kReadByteList, Main68kReadWordList, Main68kWriteByteList,
                  Main68kWriteWordList};
  // All three sets name the same lists, so supervisor and user mode see one map.
  image.CurrentMaps = maps;
  image.SupervisorMaps = maps;
  image.UserMaps = maps;
  image.ResetCallback = MainResetCallback;
  M68kSetState(&image);
  M68kInit();
  return 1;
}

void SetRomFetchRegion() {
  // An empty image has no ROM region: the entry's bounds are inverted so no
  // address falls inside (0..size-1 would wrap round to cover everything).
  Main68kFetchList[0] = RomSize ? Region(0, RomSize - 1, RomBuffer) : FetchRegion{1, 0, 0};
}

void ResetMain68k(uint32_t system) {
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  SetRomFetchRegion();
  Main68kFetchList[1] = Region(0xFF0000, 0xFFFFFF, Main68kRam);
  if (system == 0 || system == 1) {
    // Both regions mirror work RAM for code fetches: 0xF00010 and 0xEF0010 each reach Main68kRam +
    // 0x10.
    Main68kFetchList[2] = Region(0xF00000, 0xF0FFFF, Main68kRam);
    Main68kFetchList[3] = Region(0xEF0000, 0xEFFFFF, Main68kRam);
    // The end entry cuts off whatever an earlier reset left further down the list.
    Main68kFetchList[4] = kEnd;
  } else if (system == 2) {
    // The CD layout (word RAM, program-RAM window) comes with the CD add-on.
    PrgRamBank = 0;
    Main68kFetchList[2] = kEnd;
  }
  // A 68000 reset loads its stack pointer and program counter from addresses 0 and 4, so the ROM
  // region has to be in place by now.
  M68kReset();
  M68kForgetShortcutRecords();
  SelectMainMemoryMap(system);
}
