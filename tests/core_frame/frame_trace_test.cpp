// The Genesis frame's per-line sequence, recorded through the fakes and
// compared with the sequence that the line model prescribes: the exact 68000
// and Z80 targets of every line and of the V-blank line, H interrupts, DMA
// charges, rendering and the frame's sound and tool steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/services.h"
#include "host/capture.h"
#include "rerecord/rerecord.h"
#include "core/system.h"
#include "fakes/trace.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// The defaults describe an NTSC frame with a running Z80 and an H interrupt on every line. The
// name has no default, so a case must set it before it is printed.
struct FrameConfig {
  const char* name;
  int pal = 0;
  uint32_t set2 = 0;
  uint32_t hInt = 0;
  int z80State = 3;
  uint32_t dmaBytes = 0;
  uint32_t dmaShare = 1000;
  int noRender = 0;
  int muted = 0;
  bool dumps = false;
  bool ymOn = true;
  uint32_t overshoot = 0;
  uint32_t status = 0;  // the VDP status word before the frame
};

std::string Hex(uint32_t v) { return fake::Hex(v); }

// The line model, step by step.
std::vector<std::string> Expected(const FrameConfig& c) {
  const int c68 = c.pal ? 487 : 488, cz = c.pal ? 227 : 228, total = c.pal ? 312 : 262;
  // 240 lines need both PAL and bit 3 of set2; either one alone gives 224.
  const int visible = (c.pal && (c.set2 & 8)) ? 240 : 224;
  std::vector<std::string> out;
  int t68 = 0, tz = 0, hint = static_cast<int>(c.hInt);
  int64_t odo = 0;
  uint32_t pending = 0, dma = c.dmaBytes;
  // The frame starts by leaving V-blank: bit 3 goes, while bit 7 from an earlier V interrupt stays
  // until the V-blank line rewrites it.
  uint32_t status = c.status & ~8u;
  auto z80 = [&](int t) {
    out.push_back((c.z80State == 3 ? "z80 exec " : "z80 set ") + std::to_string(t));
  };
  auto run = [&](int t) {
    out.push_back("68k run " + std::to_string(t) + " from " + std::to_string(odo) + " status " +
                  Hex(status & 0x8C));
    if (t > odo) odo = t + c.overshoot;
  };
  auto line = [&](int l) {
    out.push_back(std::string("ym dac ") + (c.muted ? "scratch " : "mix ") +
                  std::to_string(std::min(3 * l, kMixBufferSamples - 3)) + " 3");
    // The targets advance before the DMA is charged. The charge goes to the odometer and not to
    // the target, so a DMA shortens the time the 68000 runs instead of lengthening the line.
    t68 += c68;
    tz += cz;
    if (dma) {
      uint32_t cycles;
      if (dma > c.dmaShare) {
        cycles = c68;
        dma -= c.dmaShare;
      } else {
        // Must round exactly as the fake VdpChargeDma does, since the cycle count is part of the
        // compared text.
        cycles = ((static_cast<uint32_t>(c68) * 65536 / c.dmaShare) * dma) >> 16;
        dma = 0;
      }
      out.push_back("vdp dma " + std::to_string(cycles));
      out.push_back("68k add " + std::to_string(cycles));
      odo += cycles;
    }
  };
  out.push_back("68k take");
  out.push_back("z80 clear");
  out.push_back("patch apply");
  for (int l = 0; l < visible; ++l) {
    line(l);
    status |= 4;
    run(t68 - 404);
    status &= ~4u;
    if (--hint < 0) {
      hint = static_cast<int>(c.hInt);
      pending |= 4;
      out.push_back("vdp irq " + Hex(pending));
    }
    // An undrawn line still gives the machine what drawing it would.
    out.push_back((c.noRender ? "vdp unseen " : "vdp render ") + std::to_string(l));
    run(t68);
    z80(tz);
  }
  if (!c.noRender) out.push_back("vdp compose32");
  line(visible);
  // The counter still runs on the V-blank line, so an H interrupt can come just before the V
  // interrupt. It is not reloaded, because the lines after this one do not count.
  if (--hint < 0) {
    pending |= 4;
    out.push_back("vdp irq " + Hex(pending));
  }
  status |= 0xC;
  // The V-blank line splits at a different point: on NTSC its 68000 target is 225 * 488 - 360 =
  // 109440 and its Z80 target 225 * 228 - 168 = 51132. Both processors get there before the
  // interrupts are raised.
  run(t68 - 360);
  z80(tz - 168);
  pending |= 8;
  // The mask drops bits 7 and 2, then bit 7 is set again, so the status that was C in the run
  // before reads 88 in the next.
  status = (status & 0xFF7B) | 0x80;
  out.push_back("vdp irq " + Hex(pending));
  out.push_back("z80 irq 255");
  run(t68);
  z80(tz);
  for (int l = visible + 1; l < total; ++l) {
    line(l);
    status |= 4;
    run(t68 - 404);
    status &= ~4u;
    run(t68);
    z80(tz);
  }
  // Three samples a line add up to 786 for NTSC and 936 for PAL.
  out.push_back("psg catchup " + std::to_string(3 * total));
  if (c.ymOn) out.push_back("ym update " + std::to_string(3 * total));
  // Dumps depend on audible sound and not on drawing, so an undrawn frame is still dumped. The RAM
  // tools below follow drawing instead.
  if (!c.muted && c.dumps) {
    out.push_back("wav frame");
    out.push_back("gym frame");
  }
  if (!c.noRender) out.push_back("ramtools");
  return out;
}

void Prepare(const FrameConfig& c) {
  // The reset has to come first: it restores DmaShare and clears the overshoot, which are set from
  // the case further down. Replacing the whole VdpState also drops pending interrupts left by the
  // previous frame.
  fake::Reset();
  SystemFlags.Pal = c.pal;
  LineTiming.CyclesPerLine68k = c.pal ? 487 : 488;
  LineTiming.CyclesPerLineZ80 = c.pal ? 227 : 228;
  SoundBuildLineTable(c.pal);
  Vdp = VdpState{};
  Vdp.Lines_Total = c.pal ? 312 : 262;
  Vdp.Set2 = c.set2;
  Vdp.H_Int = c.hInt;
  Vdp.Status = c.status;
  Vdp.DMA_Left = c.dmaBytes;
  fake::DmaShare = c.dmaShare;
  fake::Overshoot68k = c.overshoot;
  SystemFlags.Z80State = c.z80State;
  SystemFlags.SoundMuted = c.muted;
  WavDumping = GymDumping = c.dumps;
  Ym2612Enabled = c.ymOn;
  SystemFlags.RenderPending = 0;
}

void ExpectTrace(const std::vector<std::string>& expected) {
  const auto& got = fake::Trace;
  // The common part is compared before the sizes, so a failure names the first event that differs
  // and not just a wrong count. The asserts leave this helper alone; the caller's later checks
  // still run.
  size_t n = std::min(got.size(), expected.size());
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], expected[i]) << "event " << i;
  ASSERT_EQ(got.size(), expected.size());
}

const std::vector<FrameConfig>& Configs() {
  static const std::vector<FrameConfig> configs = [] {
    std::vector<FrameConfig> v;
    // The case c carries over from one push_back to the next until it is assigned FrameConfig{}.
    // "PAL, 240 lines" therefore inherits pal = 1 from the case before it.
    FrameConfig c;
    c.name = "NTSC, 224 lines, H int every line";
    v.push_back(c);
    c.name = "NTSC ignores the 240-line bit";
    c.set2 = 8;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "PAL, 224 lines, H int every 11 lines";
    c.pal = 1;
    c.hInt = 10;
    v.push_back(c);
    c.name = "PAL, 240 lines";
    // The model looks at bit 3 alone, so the extra 0x20 must leave the sequence unchanged.
    c.set2 = 8 | 0x20;
    c.hInt = 5;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "H int counter 255 never reaches the V-blank line";
    c.hInt = 255;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "a DMA over four and a half lines";
    c.dmaBytes = 4500;
    v.push_back(c);
    c.name = "a DMA ending exactly on a line";
    // The fifth line has exactly one share left, which takes the proportional branch: 31916 * 1000
    // >> 16 = 486 cycles, one short of the 487 of a full PAL line.
    c.dmaBytes = 5000;
    c.pal = 1;
    v.push_back(c);
    for (int z : {0, 1, 2, 5, 7}) {
      c = FrameConfig{};
      c.name = "a Z80 that may not run keeps pace";
      c.z80State = z;
      v.push_back(c);
    }
    c = FrameConfig{};
    c.name = "not rendered";
    c.noRender = 1;
    c.dumps = true;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "silent: scratch buffer, no dumps";
    c.muted = 1;
    c.dumps = true;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "YM2612 off";
    c.ymOn = false;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "runs that overshoot carry into the next";
    c.overshoot = 7;
    c.dmaBytes = 1500;
    v.push_back(c);
    c = FrameConfig{};
    c.name = "a frame after a V interrupt keeps bit 7, clears V-blank";
    c.status = 0x8C;
    v.push_back(c);
    return v;
  }();
  return configs;
}

TEST(GenesisFrame, PerLineSequence) {
  for (const FrameConfig& c : Configs()) {
    SCOPED_TRACE(std::string(c.name) + ", Z80 state " + std::to_string(c.z80State));
    Prepare(c);
    EXPECT_EQ(RunGenesisFrame(c.noRender), 1);
    ExpectTrace(Expected(c));
    const uint32_t total = c.pal ? 312 : 262;
    EXPECT_EQ(SystemFlags.InFrame, 0);
    EXPECT_EQ(Vdp.Line_Num, total);
    EXPECT_EQ(Vdp.Lines_Visible, (c.pal && (c.set2 & 8)) ? 240u : 224u);
    EXPECT_EQ(LineTiming.Target68k, static_cast<int32_t>(total) * LineTiming.CyclesPerLine68k);
    EXPECT_EQ(LineTiming.TargetZ80, static_cast<int32_t>(total) * LineTiming.CyclesPerLineZ80);
    EXPECT_EQ(SystemFlags.RenderPending, c.noRender ? 1 : 0);
    EXPECT_EQ(FrameSet2, c.set2);
    EXPECT_EQ(LineTiming.BusRequestCycle, -1000);
    EXPECT_EQ(Vdp.SpriteDirty, 1u);
    EXPECT_EQ(Vdp.Status & 0x8C, 0x88u)
        << "V-blank and the V interrupt flag stay set after the frame";
    // With the YM2612 off no update consumes the samples, so the whole frame's count is still
    // pending.
    EXPECT_EQ(Ym2612Pending, c.ymOn ? 0 : static_cast<int32_t>(3 * total));
    EXPECT_EQ(fake::OdometerZ80, static_cast<uint32_t>(total) * LineTiming.CyclesPerLineZ80);
  }
}

// A few points of the model pinned by hand.
TEST(GenesisFrame, PinnedTargets) {
  struct Pin {
    FrameConfig config;
    std::vector<std::string> events;  // must appear in this order
  };
  FrameConfig ntsc;
  ntsc.name = "NTSC";
  FrameConfig pal240;
  pal240.name = "PAL 240";
  pal240.pal = 1;
  pal240.set2 = 8;
  pal240.z80State = 1;
  // The numbers are written out so that a mistake shared by the core and Expected still shows. For
  // example, 109312 is 224 * 488, 127856 is 262 * 488 and, for PAL, 151944 is 312 * 487.
  const Pin pins[] = {
      {ntsc,
       {"68k run 84 from 0 status 4", "vdp irq 4", "vdp render 0", "68k run 488 from 84 status 0",
        "z80 exec 228", "68k run 572 from 488 status 4", "68k run 109440 from 109312 status C",
        "z80 exec 51132", "vdp irq C", "z80 irq 255", "68k run 109800 from 109440 status 88",
        "z80 exec 51300", "68k run 127856 from 127452 status 88", "z80 exec 59736"}},
      {pal240,
       {"68k run 83 from 0 status 4", "68k run 487 from 83 status 0", "z80 set 227",
        "vdp render 239", "68k run 117007 from 116880 status C", "z80 set 54539", "z80 irq 255",
        "68k run 117367 from 117007 status 88", "z80 set 54707",
        "68k run 151944 from 151540 status 88", "z80 set 70824"}},
  };
  for (const Pin& p : pins) {
    SCOPED_TRACE(p.config.name);
    Prepare(p.config);
    RunGenesisFrame(0);
    size_t at = 0;
    for (const std::string& e : p.events) {
      auto it = std::find(fake::Trace.begin() + static_cast<long>(at), fake::Trace.end(), e);
      ASSERT_NE(it, fake::Trace.end()) << "missing, or out of order: " << e;
      // The next search starts one past this match, which enforces the order while letting other
      // events lie between.
      at = static_cast<size_t>(it - fake::Trace.begin()) + 1;
    }
  }
}

TEST(GenesisFrame, HIntCounterNFiresEveryNPlusOneLinesFromLineN) {
  FrameConfig c;
  c.name = "H int 10";
  c.hInt = 10;
  Prepare(c);
  Vdp.Set1 = 0x10;
  RunGenesisFrame(0);
  std::vector<int> lines;
  int render = -1;
  for (const auto& e : fake::Trace) {
    if (e.rfind("vdp render ", 0) == 0) render = std::stoi(e.substr(11));
    if (e == "vdp irq 4") lines.push_back(render + 1);  // the H int comes before the line's render
  }
  std::vector<int> expected;
  for (int l = 10; l < 224; l += 11) expected.push_back(l);
  EXPECT_EQ(lines, expected);
}

TEST(GenesisFrame, InterlaceTogglesTheOddFrameBitOncePerFrame) {
  FrameConfig c;
  c.name = "interlace";
  Prepare(c);
  Vdp.Set4 = 2;
  RunGenesisFrame(1);
  EXPECT_EQ(Vdp.Status & 0x10, 0x10u);
  EXPECT_EQ(FrameSet4, 2u);
  RunGenesisFrame(1);
  EXPECT_EQ(Vdp.Status & 0x10, 0u);
  // The bit is 0 by now, so a third toggle would show as 0x10; with Set4 at 0 it has to stay
  // clear.
  Vdp.Set4 = 0;
  RunGenesisFrame(1);
  EXPECT_EQ(Vdp.Status & 0x10, 0u);
}

TEST(GenesisFrame, AviSoundFollowsItsSwitches) {
  FrameConfig c;
  c.name = "avi";
  struct Case {
    int sound, capture, sync, movie, muted;
    bool fed;
  };
  const Case cases[] = {
      {1, 1, 0, 0, 0, true},  {1, 1, 1, 0, 0, false}, {1, 1, 1, 1, 0, true},  {1, 1, 1, 3, 0, true},
      {0, 1, 0, 0, 0, false}, {1, 0, 0, 0, 0, false}, {1, 1, 0, 0, 1, false},
  };
  for (const Case& k : cases) {
    c.muted = k.muted;
    Prepare(c);
    AviSound = k.sound, AviCaptureRunning = k.capture, AviSyncWithMovie = k.sync,
    fake::MovieStatus = k.movie;
    RunGenesisFrame(1);
    bool fed =
        std::find(fake::Trace.begin(), fake::Trace.end(), "avi sound 2940") != fake::Trace.end();
    EXPECT_EQ(fed, k.fed) << k.sound << k.capture << k.sync << k.movie << k.muted;
  }
  // Prepare does not reset these switches, so they are cleared here for the tests that follow.
  AviSound = AviCaptureRunning = AviSyncWithMovie = fake::MovieStatus = 0;
}

TEST(GenesisFrame, InFrameIsSetWhileTheFrameRuns) {
  FrameConfig c;
  c.name = "in frame";
  Prepare(c);
  // Static because a lambda that captures can't become the plain function pointer DuringRun.
  static int seen;
  seen = 0;
  fake::DuringRun = [](uint32_t) { seen += SystemFlags.InFrame; };
  RunGenesisFrame(1);
  // Each of the 262 lines, the V-blank line included, makes two 68000 runs, and InFrame adds 1 in
  // each.
  EXPECT_EQ(seen, 2 * 262);
  EXPECT_EQ(SystemFlags.InFrame, 0);
}

TEST(GenesisFrame, OutOfRangeLineCountsStayInsideTheTables) {
  FrameConfig c;
  c.name = "bad line count";
  Prepare(c);
  Vdp.Lines_Total = 100000;
  RunGenesisFrame(1);
  EXPECT_EQ(Vdp.Line_Num, static_cast<uint32_t>(kMaxLinesPerFrame));
  Prepare(c);
  Vdp.Lines_Total = 0;
  RunGenesisFrame(1);
  EXPECT_EQ(Vdp.Line_Num, 225u) << "the V-blank line always runs";
}

}  // namespace

#include "host/redraw.h"

namespace {

TEST(RedrawScreen, RecomposesOrClearsTheLastFrame) {
  FrameConfig c;
  c.name = "redraw";
  Prepare(c);
  SystemFlags.GenesisStarted = 0;
  FrameBuffer32[100] = 7;
  FrameBuffer16[100] = 7;
  EXPECT_EQ(RedrawScreen(), 0);
  EXPECT_EQ(FrameBuffer32[100], 0u) << "nothing running: the frame buffers are cleared";
  EXPECT_EQ(FrameBuffer16[100], 0u);
  EXPECT_EQ(fake::Trace, (std::vector<std::string>{"ramtools", "lua call 2"}));
  SystemFlags.GenesisStarted = 1;
  // Marks the last frame as undrawn, so the redraw has to render its lines before composing. With
  // 0, further down, it composes what the line buffer already holds.
  SystemFlags.RenderPending = 1;
  Vdp.Set2 = 8;
  SystemFlags.Pal = 1;
  fake::Trace.clear();
  RedrawScreen();
  // PAL and bit 3 of Set2 give 240 line renders; the composition, the RAM tools and the script
  // call make 243.
  ASSERT_EQ(fake::Trace.size(), 240u + 3);
  EXPECT_EQ(fake::Trace.front(), "vdp render 0");
  EXPECT_EQ(fake::Trace[239], "vdp render 239");
  EXPECT_EQ(fake::Trace[240], "vdp compose32");
  EXPECT_EQ(SystemFlags.RenderPending, 1) << "left as it was";
  SystemFlags.RenderPending = 0;
  ColorDepth32 = 0;
  fake::Trace.clear();
  RedrawScreen();
  EXPECT_EQ(fake::Trace, (std::vector<std::string>{"vdp compose16", "ramtools", "lua call 2"}));
  // Prepare leaves ColorDepth32 and GenesisStarted alone, so they are put back by hand.
  ColorDepth32 = 1;
  SystemFlags.GenesisStarted = 0;
  SystemFlags.Pal = 0;
}

}  // namespace
