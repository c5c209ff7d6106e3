// The one event for writes into the machine's memories from outside its run:
// each memory reaches the caches kept from it, other memory reaches none;
// the two writers that raise it, and the frame functions' refusal of a
// drawing held open.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "core/frame.h"
#include "core/memory.h"
#include "core/outside_writes.h"
#include "cpu/z80/z80.h"
#include "mars/mars.h"
#include "segacd/cd_frame.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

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

// The writer of the machine's memories: each byte lands where the memory
// keeps it (swapped words filled in the console's order, host order
// otherwise), and the event reaches the caches kept from that memory: the
// VRAM watch has seen every host byte written, the VDP's state count and
// the Z80's count moved.
TEST(OutsideWrites, TheMemoryWriterPutsTheBytesWhereTheMemoryKeepsThemAndTellsItsCaches) {
  struct Case {
    const char* name;
    uint8_t* host;
    uint32_t offset, swap;
    bool vram, vdpState, z80;
  };
  static uint8_t elsewhere[16];
  const Case cases[] = {
      {"VRAM from an even address", Vram, 0x1200, 1, true, true, false},
      {"VRAM from an odd address", Vram, 0x3401, 1, true, true, false},
      {"VRAM in host order", Vram, 0x5603, 0, true, true, false},
      {"CRAM words", reinterpret_cast<uint8_t*>(&CramVsram), 6, 0, false, true, false},
      {"VSRAM words", reinterpret_cast<uint8_t*>(CramVsram.Vsram), 4, 0, false, true, false},
      {"Z80 RAM", Z80Ram, 0x1FF0, 0, false, false, true},
      {"work RAM in the console's order", Main68kRam, 0x101, 1, false, false, false},
      {"memory outside the machine", elsewhere, 3, 0, false, false, false},
  };
  const uint8_t bytes[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
  for (const Case& c : cases) {
    const uint64_t state = VdpStateChanges;
    const uint32_t z80 = Z80OutsideChanges;
    WriteMachineMemory(c.host, c.offset, bytes, 5, c.swap);
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t at = (c.offset + i) ^ c.swap;
      EXPECT_EQ(c.host[at], bytes[i]) << c.name << ", byte " << i;
      // (Hand in hand with the VDP's own writes: what the watch saw is the
      // memory as it stands.)
      if (c.vram) {
        EXPECT_EQ(VdpVramWatch.Copy[at], Vram[at]) << c.name << ", byte " << i;
      }
    }
    EXPECT_EQ(VdpStateChanges != state, c.vdpState) << c.name;
    EXPECT_EQ(Z80OutsideChanges != z80, c.z80) << c.name;
  }
}

// One drawing over the picture raises the event once, however much it
// draws; it hands out the frame buffers while it is open and nothing once
// it is closed, moved from or assigned over.
TEST(OutsideWrites, ADrawingRaisesTheEventOnceAndGivesTheBuffersOnlyWhileOpen) {
  const int open = OpenFrameDrawings();
  const uint64_t before = VdpFrameBufferOutsideWrites;
  {
    FrameDrawing d = DrawOverFrame();
    EXPECT_EQ(VdpFrameBufferOutsideWrites, before + 1);
    ASSERT_TRUE(d.IsOpen());
    EXPECT_EQ(d.Pixels16(), FrameBuffer16);
    EXPECT_EQ(d.Pixels32(), FrameBuffer32);
    for (int i = 0; i < 100; ++i) d.Pixels32()[i] = 0xFF000000u | static_cast<uint32_t>(i);
    EXPECT_EQ(VdpFrameBufferOutsideWrites, before + 1);
    EXPECT_EQ(FrameView32()[99], 0xFF000063u);
    EXPECT_EQ(OpenFrameDrawings(), open + 1);

    FrameDrawing moved = std::move(d);
    EXPECT_FALSE(d.IsOpen());  // NOLINT(bugprone-use-after-move): a moved-from drawing is closed
    EXPECT_EQ(d.Pixels16(), nullptr);
    EXPECT_EQ(d.Pixels32(), nullptr);
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(OpenFrameDrawings(), open + 1);

    FrameDrawing other = DrawOverFrame();
    EXPECT_EQ(VdpFrameBufferOutsideWrites, before + 2);
    EXPECT_EQ(OpenFrameDrawings(), open + 2);
    other = std::move(moved);  // closes the one it held
    EXPECT_EQ(OpenFrameDrawings(), open + 1);
    other.Close();
    other.Close();
    EXPECT_EQ(other.Pixels32(), nullptr);
    EXPECT_EQ(OpenFrameDrawings(), open);
  }
  EXPECT_EQ(OpenFrameDrawings(), open);
  EXPECT_EQ(VdpFrameBufferOutsideWrites, before + 2);
}

// A drawing held open into a frame would write behind the rows the frame's
// lines keep: every system's frame function refuses to start, saying so.
TEST(OutsideWritesDeathTest, AFrameDoesNotStartWhileADrawingIsOpen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    int (*frame)(int);
  };
  const Case cases[] = {
      {"Genesis", RunGenesisFrame},
      {"CD", RunCdFrame},
      {"CD, stepped", RunCdFrameSynced},
      {"32X", Run32xFrame},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          const FrameDrawing held = DrawOverFrame();
          c.frame(0);
        },
        "over the picture still open as a frame starts")
        << c.name;
  }
}
