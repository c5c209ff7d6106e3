// The test cartridge on the project's boot ROMs: both SH2s start, trade
// words with the 68000, draw into the frame buffer and play a PWM tone.
#include <cmath>

#include "mars_fixture.h"
#include "sound/sound.h"
#include "video/vdp/color_tables.h"

namespace {

class CartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVO_REQUIRE_MARS_IMAGES();
    mars_test::UseTestBootRoms();
    ColorDepth32 = 1;
    Country = 1;
    ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x"))) << RomLoadError;
  }
  void TearDown() override { CloseRom(); }
  static void RunFrames(int n) {
    for (int i = 0; i < n; ++i) FrameRender();
  }
};

TEST_F(CartTest, BothSh2sBootAndTradeWordsWithThe68000) {
  RunFrames(30);
  EXPECT_EQ(MarsRegisters.Aden, 1);
  EXPECT_EQ(MarsRegisters.Fm, 0x80);
  // The master found the block its boot ROM copied, got the 68000's answer.
  EXPECT_EQ(MarsSysPeekWord(0x2C, 0), 1u);
  EXPECT_EQ(MarsSysPeekWord(0x28, 0), 0x1234u);
  EXPECT_EQ(MarsSysPeekWord(0x2A, 0), 0x5678u);
  EXPECT_EQ(MarsSysPeekWord(0x2E, 0), 0x1ABCu);
  EXPECT_FALSE(MasterSh2.Status & (kSh2Halted | kSh2OutsideFetch));
  EXPECT_FALSE(SlaveSh2.Status & (kSh2Halted | kSh2OutsideFetch));
}

TEST_F(CartTest, ThePictureIsTheMastersDrawing) {
  RunFrames(30);
  EXPECT_EQ(Vdp32xRegisters.FbControlLow & 1, 1) << "the swap took effect";
  EXPECT_EQ(Vdp32xRegisters.Mode & 3, 1);
  // Line 0: 8-pixel stripes of palette entries 1, 17, 33 ...
  const uint32_t* line = FrameBuffer32 + 8;
  EXPECT_EQ(line[0], MarsColorTable32[MarsPalette.Raw[1]]);
  EXPECT_EQ(line[16], MarsColorTable32[MarsPalette.Raw[17]]);
  // Guards against a blank picture, where both entries would map to the same color and the two
  // checks above would still pass.
  EXPECT_NE(line[0], line[16]);
  const uint32_t crc = mars_test::FrameCrc();
  RunFrames(5);
  EXPECT_EQ(mars_test::FrameCrc(), crc) << "the picture stands still";
  // Ties the picture to one exact value; a wanted change to the drawing or the color tables needs
  // a new one, which the failure message prints in hex.
  EXPECT_EQ(crc, 0xB0FD5382u) << std::hex << crc;
}

TEST_F(CartTest, TheSlavePlaysA440HzTone) {
  RunFrames(20);
  // Count rising crossings of the left channel over 60 frames (one second).
  int crossings = 0;
  // Kept outside the frame loop, so a crossing between the last sample of one frame and the first
  // of the next is counted.
  int32_t last = 0;
  bool primed = false;
  for (int f = 0; f < 60; ++f) {
    FrameRender();
    for (int32_t i = 0; i < SamplesPerFrame; ++i) {
      const int32_t s = MixBufferLeft[i];
      // The samples -3, 0, 5 count once, at the 0, so a plain tone adds one crossing per cycle.
      if (primed && last < 0 && s >= 0) ++crossings;
      last = s;
      primed = true;
    }
  }
  // One second at 440 Hz gives about 440; the margin accepts 432 to 448.
  EXPECT_NEAR(crossings, 440, 8);
}

}  // namespace

namespace {

TEST(MarsStart, AMissingBootRomStopsTheStartWithItsMessage) {
  struct Case {
    const char* missing;
    const char* name;
  };
  const Case cases[] = {{"68k", "Genesis 32X"}, {"master", "Master SH2"}, {"slave", "Slave SH2"}};
  KIVO_REQUIRE_MARS_IMAGES();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // Restores all three paths, so that each round has exactly one bad path and the message must
    // name that one.
    mars_test::UseTestBootRoms();
    const std::string none = (std::filesystem::temp_directory_path() / "kivo-no-such-boot-rom.bin").string();
    if (std::string(c.missing) == "68k") Mars68kBiosPath = none;
    if (std::string(c.missing) == "master") MarsMasterBiosPath = none;
    if (std::string(c.missing) == "slave") MarsSlaveBiosPath = none;
    std::string shown, caption;
    // The lambda captures nothing and can only reach the strings through statics. They are pointed
    // at the new locals in each round, since a static initializer would run just once.
    static std::string* shownPtr;
    static std::string* captionPtr;
    shownPtr = &shown;
    captionPtr = &caption;
    Shell.MessageBox = [](const std::string& t, const std::string& cap, MessageBoxKind) {
      *shownPtr = t;
      *captionPtr = cap;
    };
    EXPECT_FALSE(mars_test::Start(mars_test::Image("cart.32x")));
    EXPECT_EQ(SystemFlags.Started32x, 0);
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(shown, std::string("Your 32X bios files aren't correctly configured :\n") + c.name +
                         " bios not found.\nGo to menu 'Options -> Bios/Misc Files...' to set up them");
    EXPECT_EQ(RomLoadError, shown);
    // Must happen before shown and caption go out of scope, or a later message would be written
    // through dangling pointers.
    Shell.MessageBox = DefaultShellServices().MessageBox;
  }
}

}  // namespace
