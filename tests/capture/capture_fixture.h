// Shared set-up of the capture tests: a scratch folder, a game that counts
// as loaded, and frame buffers filled with known pictures.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/rom.h"
#include "core/services.h"
#include "rerecord/rerecord.h"
#include "video/vdp/color_tables.h"
#include "core/settings.h"
#include "core/system.h"
#include "debug/hooks.h"
#include "host/avi.h"
#include "host/capture_frame.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/screenshot.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace fs = std::filesystem;

// The tests use just its address, which SetUp stores in LoadedGame so that a capture finds a game
// present.
inline RomInfo gCaptureGame{};

// A picture whose every pixel differs from its neighbours: colour from the
// line, the column and a frame number.
inline uint32_t TestPixel32(int line, int column, int frame) {
  uint32_t r = static_cast<uint32_t>((line * 3 + frame * 7) & 0xFF);
  uint32_t g = static_cast<uint32_t>((column * 5 + frame) & 0xFF);
  uint32_t b = static_cast<uint32_t>((line ^ column ^ (frame * 13)) & 0xFF);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

inline void FillFrame32(int frame) {
  for (int l = 0; l < kLineBufferLines; ++l)
    for (int c = 0; c < kLineBufferWidth; ++c) FrameBuffer32[l * kLineBufferWidth + c] = TestPixel32(l, c, frame);
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "kivo_capture_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why pattern is a writable string
    // and dir is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    ProgramFolder.clear();
    SystemFlags.LoadedGame = &gCaptureGame;
    RomName = "Game";
    // A count of 0 makes CurrentCapturePicture report full width and 224 lines even when the
    // registers ask for 32 cells and 240 lines.
    FrameCount = 1;
    DebugScreenMode = 0;
    SystemFlags.Pal = 0;
    ColorDepth32 = 1;
    ColorMode555 = 0;
    ProperAspectRatio = 1;
    CleanAvi = 0;  // no redraw: the frame buffers hold the test's pictures
    PinkBackground = 0;
    // The file name is appended straight to this string, so the separator must be part of it.
    ScreenShotPath = dir.string() + "/";
    ScreenshotUsePng = 1;
    SystemFlags.RenderPending = 0;
    FrameSet4 = 0x81;  // 40 cells
    FrameSet2 = 0x64;
    Vdp.Set4 = FrameSet4;
    Vdp.Set2 = FrameSet2;
  }
  void TearDown() override {
    AviStop();
    AviCaptureRunning = 0;
    SystemFlags.LoadedGame = nullptr;
    std::error_code ec;
    // Setting the variable, even to an empty value, keeps the pictures for inspection. The
    // error_code overload makes a failed removal silent instead of throwing.
    if (!std::getenv("KIVO_KEEP_CAPTURES")) fs::remove_all(dir, ec);
  }
  std::string P(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cast to uint8_t comes first because char may be signed, and a byte such as 0x80 would
// otherwise spread ones into the higher bytes. The caller must keep at + 3 inside the string.
inline uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
inline uint32_t Le16(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8;
}
