// Writes into the machine's memories that its own run does not make: the
// tools, scripts, the debugger, patch codes, the hex editor, state import,
// the shell drawing over the picture. Every cache kept from those memories
// listens to one event here (the VDP's kept lines and frame-buffer rows, the
// Z80's kept passes and decoded loops), and the shell reaches the memories
// through two writers that raise it, so that no writer needs to know the
// caches and none reports by hand:
// - a drawing over the picture opens a FrameDrawing (DrawOverFrame), which
//   raises the event once as it opens and hands out FrameBuffer16 and
//   FrameBuffer32 while it is open; it is closed before the machine runs
//   again (a frame function refuses to start while one is open). Reading
//   the picture needs none (FrameView16, FrameView32 in video/vdp/vdp.h);
// - a write of VRAM, CRAM, VSRAM, Z80 RAM or another memory of the machine
//   goes through WriteMachineMemory, which raises the event for the bytes it
//   wrote.
// scripts/check-outside-writes.sh keeps the shell to them. Work RAM and the
// cartridge need no event: the shortcuts that read them compare what they
// read at every use.
#pragma once
#include <cstdint>

enum class MachineMemory : uint8_t {
  kFrameBuffer,  // FrameBuffer32 or FrameBuffer16, drawn over (once per drawing)
  kVram,         // VRAM, host bytes [offset, offset + length)
  kVdpState,     // the VDP's registers, CRAM or VSRAM
  kZ80,          // Z80 RAM or the memory behind its fetch pages, or a Z80's registers
};

// The event; raised by the writers below and by the machine's own writers
// that work behind its caches (a whole-frame composition, a state load).
void MachineWrittenOutside(MachineMemory what, uint32_t offset = 0, uint32_t length = 0);

// Host bytes [offset, offset + length) from host were written: the event for
// the machine's memory that host lies in (none for other memory).
void HostMemoryWrittenOutside(const void* host, uint32_t offset, uint32_t length);

// Writes `length` bytes from host on, byte i at host offset
// (offset + i) ^ swap, and raises the event for them. swap is 1 for a
// memory the host keeps in swapped words (VRAM, work RAM) filled in the
// console's byte order, 0 for bytes in host order (Z80 RAM, the words of
// CRAM and VSRAM as the host holds them).
void WriteMachineMemory(void* host, uint32_t offset, const void* bytes, uint32_t length, uint32_t swap = 0);

// The frame buffers (video/vdp/vdp.h gives their size).
extern uint16_t FrameBuffer16[];
extern uint32_t FrameBuffer32[];

// One drawing over the picture from outside the machine's run. Move-only;
// closes when it goes out of scope. Pixels16 and Pixels32 are FrameBuffer16
// and FrameBuffer32 (kLineBufferWidth x kLineBufferLines, line l at
// l * kLineBufferWidth) while it is open, null once it is closed.
class FrameDrawing {
 public:
  FrameDrawing(FrameDrawing&& other) noexcept : open_(other.open_) { other.open_ = false; }
  FrameDrawing& operator=(FrameDrawing&& other) noexcept;
  FrameDrawing(const FrameDrawing&) = delete;
  FrameDrawing& operator=(const FrameDrawing&) = delete;
  ~FrameDrawing() { Close(); }

  bool IsOpen() const { return open_; }
  uint16_t* Pixels16() const { return open_ ? FrameBuffer16 : nullptr; }
  uint32_t* Pixels32() const { return open_ ? FrameBuffer32 : nullptr; }
  void Close();

 private:
  friend FrameDrawing DrawOverFrame();
  FrameDrawing() = default;
  bool open_ = false;
};

// Opens a drawing: raises the event for the frame buffers once.
FrameDrawing DrawOverFrame();
// The drawings open now.
int OpenFrameDrawings();
// Every frame function calls it as it starts: a drawing still open would
// write behind what the frame's lines keep, so it is refused with a message
// and the program stops.
void FrameDrawingsMustBeClosed();
