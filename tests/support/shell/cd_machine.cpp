/*
 * Writes a boot ROM and disc images, starts the CD system on them and steps it with scripted pads,
 * so that a test can compare hashes and state blocks. Both start functions set the BIOS path,
 * country and sound settings before LoadAndStartRom. The other functions that touch the machine
 * work on its global state, so a start must have succeeded before they are called.
 */
#include "support/shell/cd_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/frame.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "host/update.h"
#include "rerecord/state_block.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/sub68k.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "support/cd_boot.h"
#include "support/shell/state_machine.h"
#include "video/vdp/vdp.h"

namespace cd_machine {

namespace {

// Set just before the load, so it names the image even when the load fails; after StartWithAudio
// it is the cue sheet, not the ISO.
std::filesystem::path disc;

uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  // FNV-1a: xor, then multiply, wrapping at 64 bits. Passing the last result as h chains several
  // buffers into one hash, so their order matters.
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
  // Opened as a user opens a disc, so that it is the current game (the
  // first recent entry) that a movie restarts.
  return LoadAndStartRom(disc.string()) == 1 ? 1 : 0;
}

int StartWithAudio(const std::filesystem::path& folder, bool withMp3) {
  const auto bios = folder / "cd_busy_boot.bin";
  WriteFile(bios, cd_boot::BusyBootRom());
  WriteFile(folder / "cd_audio_disc.iso", cd_boot::IsoImage(300, "KIVO AUDIO DISC"));
  // Track 2: 20 seconds of a two-tone square wave, left and right apart.
  std::vector<uint8_t> tone(size_t{2352} * 75 * 20);
  // One stereo sample pair in four bytes, left first, low byte first. At 44100 pairs a second the
  // left side changes sign every 50 pairs (441 Hz) and the right every 73 (about 302 Hz).
  for (size_t i = 0; i + 4 <= tone.size(); i += 4) {
    const size_t n = i / 4;
    const int16_t l = (n / 50) % 2 ? 6000 : -6000, r = (n / 73) % 2 ? 4000 : -4000;
    tone[i] = static_cast<uint8_t>(l), tone[i + 1] = static_cast<uint8_t>(l >> 8);
    tone[i + 2] = static_cast<uint8_t>(r), tone[i + 3] = static_cast<uint8_t>(r >> 8);
  }
  WriteFile(folder / "track02.bin", tone);
  std::string cue =
      "FILE \"cd_audio_disc.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
      "FILE \"track02.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n";
  if (withMp3) {
    const std::string wav = (folder / "track03.wav").string(), mp3 = (folder / "track03.mp3").string();
    // Missing tools end the start here, before disc or any machine setting has changed, though the
    // ROM, the ISO and track 2 are already written.
    if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0) return 0;
    if (std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 8 sine 440 sine 660 2>/dev/null").c_str()) != 0 ||
        std::system(("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'").c_str()) != 0)
      return 0;
    cue += "FILE \"track03.mp3\" MP3\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n";
  }
  disc = folder / "cd_audio_disc.cue";
  std::ofstream(disc) << cue;
  UsaCdBiosPath = bios.string();
  Country = 1;
  PcmEnabled = 1;
  CddaEnabled = 1;
  FrameCount = 0;
  // Opened as a user opens a disc, so that it is the current game (the
  // first recent entry) that a movie restarts.
  return LoadAndStartRom(disc.string()) == 1 ? 1 : 0;
}

void PlayTrack(int t) {
  Msf m;
  TrackStartMsf(t, m);
  // Ten decimal digits, sent two to a word with the first in the high byte. A start at 02:13:45
  // writes 0x0300, 0x0002, 0x0103, 0x0405 and 0 to 0xFF8042 up to 0xFF804A.
  const uint32_t n[10] = {3, 0, m.Minute / 10u, m.Minute % 10u, m.Second / 10u, m.Second % 10u, m.Frame / 10u, m.Frame % 10u, 0, 0};
  for (int i = 0; i < 10; i += 2) Sub68kWriteWord(0xFF8042 + i, n[i] << 8 | n[i + 1]);
}

std::filesystem::path Disc() { return disc; }

// The pads follow n, not FrameCount, so a replay must pass the same n again to get the same input.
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
  // The size check does not stop the function: a block of another size is still returned, cut to
  // what StateBuild reported.
  const size_t n = StateBuild(b.data(), b.size());
  EXPECT_EQ(n, state_layout::kCdBlockSize);
  b.resize(n);
  return b;
}

}  // namespace cd_machine
