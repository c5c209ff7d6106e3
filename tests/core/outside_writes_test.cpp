// The one event for writes into the machine's memories from outside its run:
// each memory reaches the caches kept from it, other memory reaches none.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/memory.h"
#include "core/outside_writes.h"
#include "cpu/z80/z80.h"
#include "video/vdp/vdp.h"

namespace {

TEST(OutsideWrites, EachMemoryReachesTheCachesKeptFromIt) {
  struct Case {
    const char* name;
    const void* host;
    bool z80, frameBuffer;
  };
  static uint8_t elsewhere[16];
  const Case cases[] = {
      {"Z80 RAM", Z80Ram, true, false},
      {"the 32-bit frame buffer", FrameBuffer32, false, true},
      {"the 16-bit frame buffer", FrameBuffer16, false, true},
      {"VRAM", Vram, false, false},
      {"CRAM and VSRAM", &CramVsram, false, false},
      {"work RAM", Main68kRam, false, false},
      {"memory outside the machine", elsewhere, false, false},
  };
  for (const Case& c : cases) {
    const uint32_t z80 = Z80OutsideChanges;
    const uint64_t frame = VdpFrameBufferOutsideWrites;
    HostMemoryWrittenOutside(c.host, 3, 2);
    EXPECT_EQ(Z80OutsideChanges != z80, c.z80) << c.name;
    EXPECT_EQ(VdpFrameBufferOutsideWrites != frame, c.frameBuffer) << c.name;
  }
}

}  // namespace
