// The main 68000 on the Genesis: its bus, its work RAM and cartridge image
// for the direct accesses, and the VDP's interrupt acknowledge.
#include <algorithm>

#include "core/main_bus.h"
#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/traits.h"
#include "video/vdp/vdp.h"

namespace m68k {

uint32_t MainTraits::BusReadByte(uint32_t a) { return Main68kReadByte(a); }
uint32_t MainTraits::BusReadWord(uint32_t a) { return Main68kReadWord(a); }
void MainTraits::BusWriteByte(uint32_t a, uint32_t v) { Main68kWriteByte(a, v); }
void MainTraits::BusWriteWord(uint32_t a, uint32_t v) { Main68kWriteWord(a, v); }
uint32_t MainTraits::AckInterrupt() { return VdpAckInterrupt(); }
uint8_t* const MainTraits::WorkRam = Main68kRam;
const uint8_t* const MainTraits::Rom = RomBuffer;

}  // namespace m68k


namespace {

// The VDP status word: its read depends on the VDP's status and register 1
// alone (neither changes inside a run of the 68000 but by its own writes) and
// changes the status alone, which a wait loop then has to bring back.
bool PollableMainRead(uint32_t address, uint32_t size) {
  return size == 2 && (address == 0xC00004 || address == 0xC00006) &&
         Main68kBusMap.ReadWord[24] == Main68kVdpReadWord;
}

// Besides the status, the status read depends on register 1 (the display
// bit).
uint32_t MainPollKey(uint32_t, uint32_t) { return static_cast<uint32_t>(Vdp.Set2); }

bool MainPollableKey(uint32_t address, uint32_t size, uint32_t* key) {
  if (!PollableMainRead(address, size)) return false;
  *key = MainPollKey(address, size);
  return true;
}

// The H and V counters: functions of the odometer while the line and the
// VDP's registers stay (the poll that reads them writes nothing).
uint32_t MainCounterAt(uint32_t address, uint32_t size, uint32_t odometer, uint32_t* steady) {
  if (Main68kBusMap.ReadByte[24] != Main68kVdpReadByte || Main68kBusMap.ReadWord[24] != Main68kVdpReadWord)
    return kNotACounter;
  address &= 0xFFFFFFu;
  if (size == 1 && address == 0xC00008) return VdpVCounterAt(odometer, steady) & 0xFF;
  if (size == 1 && address == 0xC00009) return VdpHCounterAt(odometer, steady) & 0xFF;
  if (size == 2 && address == 0xC00008) {
    uint32_t h = 1;
    const uint32_t w = (VdpVCounterAt(odometer, steady) & 0xFF) << 8 | (VdpHCounterAt(odometer, &h) & 0xFF);
    if (steady) *steady = std::min(*steady, h);
    return w;
  }
  return kNotACounter;
}

const bool kWaitLoopsBound = [] {
  M68kShortcuts.CounterAt = MainCounterAt;
  M68kShortcuts.PollableRead = PollableMainRead;
  M68kShortcuts.PollKey = MainPollKey;
  M68kShortcuts.PollableKey = MainPollableKey;
  M68kShortcuts.Watch = &Vdp.Status;
  M68kShortcuts.WatchSize = sizeof Vdp.Status;
  return true;
}();

}  // namespace
