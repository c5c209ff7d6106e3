// Writes into the machine's memories that its own run does not make: the
// tools, scripts, the debugger, patch codes, the hex editor, state import,
// the shell drawing over the picture. Every such writer raises the one
// event with what it wrote, and every cache kept from those memories
// listens to it here (the VDP's kept lines and frame-buffer rows, the Z80's
// kept passes and decoded loops): a writer never needs to know the caches.
// Work RAM and the cartridge need no event: the shortcuts that read them
// compare what they read at every use.
#pragma once
#include <cstdint>

enum class MachineMemory : uint8_t {
  kFrameBuffer,  // FrameBuffer32 or FrameBuffer16, drawn over (once per drawing)
  kVram,         // VRAM, host bytes [offset, offset + length)
  kVdpState,     // the VDP's registers, CRAM or VSRAM
  kZ80,          // Z80 RAM or the memory behind its fetch pages, or a Z80's registers
};

void MachineWrittenOutside(MachineMemory what, uint32_t offset = 0, uint32_t length = 0);

// Host bytes [offset, offset + length) of the memory at host were written:
// the event for the machine's memory it is (none for other memory).
void HostMemoryWrittenOutside(const void* host, uint32_t offset, uint32_t length);
