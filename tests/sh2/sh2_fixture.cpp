/*
 * Builds the small machine that the SH2 tests run on and serves its memory. Init ties the CPU
 * context to its Machine through BusUser, and the access handlers find the Machine again from
 * there. Accesses through the RAM handlers are charged wait cycles and logged, while the Put and
 * Get helpers reach the same bytes with neither. CopyWriteToRam also bypasses the log and counts
 * its runs in gCopyWrites instead.
 */
#include "sh2_fixture.h"

#include <cstring>

namespace sh2_test {
namespace {

// Big-endian whatever the host's byte order: bytes 12 34 load as 0x1234.
uint32_t Load(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}
void Store(uint8_t* p, int size, uint32_t v) {
  for (int i = size - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

template <int Size>
uint32_t RamRead(uint32_t a, Sh2Context* c) {
  Machine* m = Machine::Of(c);
  // Wraps into the 64 KB block and aligns to the access size: a long read at 0x06012346 comes from
  // offset 0x2344. The log keeps the address as given.
  uint32_t off = a & 0xFFFF & ~static_cast<uint32_t>(Size - 1);
  uint32_t v = Load(m->ram + off, Size);
  c->CycleCounter -= m->readWait;
  Access acc{'r', Size, a, v};
  m->log.push_back(acc);
  m->pcSeenInHandler = Sh2GetPc(c);
  if (m->onAccess) m->onAccess(m, acc);
  return v;
}

template <int Size>
void RamWrite(uint32_t a, uint32_t d, Sh2Context* c) {
  Machine* m = Machine::Of(c);
  uint32_t off = a & 0xFFFF & ~static_cast<uint32_t>(Size - 1);
  // Shifting a 32-bit value by 32 is undefined, so longs get their own mask; a word gets 0xFFFF.
  uint32_t mask = Size == 4 ? 0xFFFFFFFFu : (1u << (8 * Size)) - 1;
  Store(m->ram + off, Size, d & mask);
  c->CycleCounter -= m->writeWait;
  Access acc{'w', Size, a, d & mask};
  m->log.push_back(acc);
  if (m->onAccess) m->onAccess(m, acc);
}

template <int Size>
uint32_t RomRead(uint32_t a, Sh2Context* c) {
  Machine* m = Machine::Of(c);
  return Load(m->rom + (a & 0x3FF & ~static_cast<uint32_t>(Size - 1)), Size);
}

}  // namespace

void Machine::Init(bool slave) {
  Sh2Init(&c, slave ? 1 : 0);
  c.BusUser = this;
  std::memset(ram, 0, sizeof ram);
  std::memset(rom, 0, sizeof rom);
  Sh2MapReadByte(&c, 0x06, 0x06, RamRead<1>);
  Sh2MapReadWord(&c, 0x06, 0x06, RamRead<2>);
  Sh2MapReadLong(&c, 0x06, 0x06, RamRead<4>);
  Sh2MapWriteByte(&c, 0x06, 0x06, RamWrite<1>);
  Sh2MapWriteWord(&c, 0x06, 0x06, RamWrite<2>);
  Sh2MapWriteLong(&c, 0x06, 0x06, RamWrite<4>);
  Sh2MapReadByte(&c, 0x00, 0x00, RomRead<1>);
  Sh2MapReadWord(&c, 0x00, 0x00, RomRead<2>);
  Sh2MapReadLong(&c, 0x00, 0x00, RomRead<4>);
  Sh2MirrorCacheThrough(&c);
  Sh2SetFetchRegion(&c, 0, kRam, kRam + 0xFFFF, ram);
  Sh2SetFetchRegion(&c, 1, 0, 0x3FF, rom);
  Sh2SetFetchRegion(&c, 2, 0xC0000000, 0xC0000FFF, c.CacheData);
  Sh2SetFetchEnd(&c, 3);
  // Reset vectors: power-on PC/SP at 0/4, manual at 8/12.
  const uint32_t vectors[4] = {kCode, kStack, kCode + 0x80, kStack - 0x100};
  for (int i = 0; i < 4; ++i) Store(rom + 4 * i, 4, vectors[i]);
  // The reset takes PC and SP from the vectors, so the ROM has to be mapped and filled by now.
  Sh2Reset(&c, 0);
  Sh2SetSr(&c, 0);
}

void Machine::Code(uint32_t address, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    PutWord(address, w);
    address += 2;
  }
}
void Machine::PutLong(uint32_t a, uint32_t v) { Store(ram + (a & 0xFFFC), 4, v); }
void Machine::PutWord(uint32_t a, uint32_t v) { Store(ram + (a & 0xFFFE), 2, v); }
void Machine::PutByte(uint32_t a, uint32_t v) { ram[a & 0xFFFF] = static_cast<uint8_t>(v); }
uint32_t Machine::GetLong(uint32_t a) const { return Load(ram + (a & 0xFFFC), 4); }
uint32_t Machine::GetWord(uint32_t a) const { return Load(ram + (a & 0xFFFE), 2); }
uint32_t Machine::GetByte(uint32_t a) const { return ram[a & 0xFFFF]; }

std::unique_ptr<Machine> MakeMachine(bool slave) {
  auto m = std::make_unique<Machine>();
  m->Init(slave);
  return m;
}

bool PlainWriteFromElsewhere(uint32_t a, int, Sh2Context* c) {
  Machine* m = Machine::Of(c);
  return (a >> 24) == 0x06 && c->FetchHost != m->ram && m->writeWait == 0;
}

int gCopyWrites = 0;
bool CopyWriteToRam(uint32_t a, const uint8_t* source, uint32_t bytes, int, Sh2Context* c) {
  Machine* m = Machine::Of(c);
  const uint32_t off = a & 0xFFFF;
  // Refusals come before any byte is written. A run may not wrap: offset 0xFFF0 with 0x20 bytes
  // would end at 0x10010.
  if ((a >> 24) != 0x06 || m->writeWait != 0 || off + bytes > 0x10000) return false;
  uint8_t* to = m->ram + off;
  // memcpy needs separate ranges, and the source may itself lie in this RAM.
  if (to < source + bytes && source < to + bytes) return false;
  std::memcpy(to, source, bytes);
  ++gCopyWrites;
  return true;
}

}  // namespace sh2_test
