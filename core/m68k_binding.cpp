// The main 68000 on the Genesis: its bus, its work RAM and cartridge image
// for the direct accesses, and the VDP's interrupt acknowledge.
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/vdp_ports.h"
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

// What the shortcuts ask of the 68000's reads, derived from the kinds of the
// bus tables (work RAM the CPU answers for itself).

// A status word read may be repeated: it changes the watched bytes alone and
// depends on them and its key (the loops are proven on word reads).
bool PollableMainRead(uint32_t address, uint32_t size) {
  return size == 2 && Main68kBusMap.StatusAt(address);
}

uint32_t MainPollKey(uint32_t, uint32_t) { return VdpStatusKey(); }

bool MainPollableKey(uint32_t address, uint32_t size, uint32_t* key) {
  if (!PollableMainRead(address, size)) return false;
  *key = VdpStatusKey();
  return true;
}

// A counter read: its value at the odometer value, as the VDP ports give it.
uint32_t MainCounterAt(uint32_t address, uint32_t size, uint32_t odometer, uint32_t* steady) {
  const uint32_t port = VdpPortOfMain68kRead(address);
  if (Main68kBusMap.KindOf((address >> 19) & 31) != ReadKind::kVdpPorts || !IsVdpPort(kVdpCounterPorts, port))
    return kNotACounter;
  return VdpCounterPortAt(port, size, odometer, steady);
}

const bool kWaitLoopsBound = [] {
  M68kShortcuts.CounterAt = MainCounterAt;
  M68kShortcuts.PollableRead = PollableMainRead;
  M68kShortcuts.PollKey = MainPollKey;
  M68kShortcuts.PollableKey = MainPollableKey;
  M68kShortcuts.Watch = &VdpStatusWatched();
  M68kShortcuts.WatchSize = sizeof VdpStatusWatched();
  return true;
}();

}  // namespace
