#include "support/shell/cd_machine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/frame.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/update.h"
#include "rerecord/state_block.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "support/cd_boot.h"
#include "support/shell/state_machine.h"
#include "video/vdp/vdp.h"

namespace cd_machine {

namespace {

std::filesystem::path disc;

uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int Start(const std::filesystem::path& folder) {
  const auto bios = folder / "cd_busy_boot.bin";
  disc = folder / "cd_state_disc.iso";
  WriteFile(bios, cd_boot::BusyBootRom());
  WriteFile(disc, cd_boot::IsoImage(400));
  UsaCdBiosPath = bios.string();
  Country = 1;
  PcmEnabled = 1;
  FrameCount = 0;
  return StartCdSystem(disc.string());
}

std::filesystem::path Disc() { return disc; }

void RunFrame(uint32_t n) {
  state_test::ScriptedInput(n);
  ++FrameCount;
  FrameRender();
}

uint64_t FrameHash() {
  uint64_t h = Fnv(1469598103934665603ull, Main68kRam, kMain68kRamSize);
  h = Fnv(h, FrameBuffer32, sizeof FrameBuffer32);
  h = Fnv(h, MixBufferLeft, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  h = Fnv(h, MixBufferRight, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  h = Fnv(h, PrgRam, kPrgRamSize);
  h = Fnv(h, &WordRam, sizeof WordRam);
  return h;
}

std::vector<uint8_t> Build() {
  std::vector<uint8_t> b(state_layout::kStateBufferSize);
  const size_t n = StateBuild(b.data(), b.size());
  EXPECT_EQ(n, state_layout::kCdBlockSize);
  b.resize(n);
  return b;
}

}  // namespace cd_machine
