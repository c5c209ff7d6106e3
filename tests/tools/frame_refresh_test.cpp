// The tools follow the running machine: codes applied by every frame, the
// open tools refreshed after every shown frame, nothing during the
// run-ahead's hidden frames, and a fresh search at every start.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "game.h"
#include "host/update.h"
#include "tools/address_map.h"
#include "tools/patch_codes.h"
#include "tools/ram_search.h"
#include "tools/ram_watch.h"
#include "tools/tools.h"

namespace {

class FrameRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_test::StartLoopCartridge();
    RamWatches.clear();
    PatchClearTable();
  }
  void TearDown() override {
    RamWatchWindowOpen = false;
    RamSearchWindowOpen = false;
    RamWatches.clear();
    RamWatchChanged = false;
    PatchClearTable();
    InvisibleFrame = 0;
  }
};

TEST_F(FrameRefresh, EveryFrameAppliesTheCodes) {
  PatchCodes[0].Code = "FF2000:BEEF";
  PatchParseCode(PatchCodes[0].Code, PatchCodes[0]);
  PatchCodes[0].Enabled = 1;
  PatchCodeCount = 1;
  tools_test::PokeRam(0xFF2000, 0);
  tools_test::RunFrames(1);
  EXPECT_EQ(RamReadValue(0xFF2000, 2), 0xBEEFu);
}

TEST_F(FrameRefresh, OpenWatchesFollowShownFramesButNotHiddenOnes) {
  RamWatchEntry e;
  e.Address = 0xFF3000;
  const std::string note = "n";
  ASSERT_TRUE(RamWatchAddEntry(0, e, &note));
  RamWatchWindowOpen = true;
  tools_test::PokeRam(0xFF3000, 7);
  InvisibleFrame = 1;
  UpdateRamTools();
  EXPECT_EQ(RamWatches[0].CachedValue, 0u);
  InvisibleFrame = 0;
  UpdateRamTools();
  EXPECT_EQ(RamWatches[0].CachedValue, 7u);
  tools_test::PokeRam(0xFF3000, 9);
  tools_test::RunFrames(1);  // a rendered frame refreshes the tools
  EXPECT_EQ(RamWatches[0].CachedValue, 9u);
  RamWatchWindowOpen = false;
  tools_test::PokeRam(0xFF3000, 11);
  UpdateRamTools();
  EXPECT_EQ(RamWatches[0].CachedValue, 9u);
}

TEST_F(FrameRefresh, OpenSearchRefreshesItsSnapshotsAndEveryStartResetsIt) {
  RamSearchWindowOpen = true;
  EXPECT_TRUE(RamToolsOpen());
  tools_test::StartLoopCartridge();  // a start resets the search
  EXPECT_EQ(RamSearchResultCount, 0x12000);
  tools_test::PokeRam(0xFF0100, 0x42);
  UpdateRamTools();
  EXPECT_EQ(RamSearchCurrent[0x100], 0x42);
  RamSearchWindowOpen = false;
  tools_test::PokeRam(0xFF0100, 0x43);
  UpdateRamTools();
  EXPECT_EQ(RamSearchCurrent[0x100], 0x42);
  EXPECT_FALSE(RamToolsOpen());
}

}  // namespace
