// Where tool windows open: a spot that covers no open tool window, fitted
// to the main window, and a remembered place read back from its text; and
// beside the picture, the main window growing to hold them within the
// screen and shrinking back as they close.
#include <gtest/gtest.h>

#include <vector>

#include "host/tool_places.h"

namespace {

float Overlap(const ToolWindowPlace& a, const ToolWindowPlace& b) {
  const float w = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
  const float h = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
  return w > 0 && h > 0 ? w * h : 0;
}

bool Inside(const ToolWindowPlace& area, const ToolWindowPlace& p) {
  return p.X >= area.X && p.Y >= area.Y && p.X + p.Width <= area.X + area.Width &&
         p.Y + p.Height <= area.Y + area.Height;
}

// The default window: 640 x 480 below a 19-pixel menu bar.
const ToolWindowPlace kArea{0, 19, 640, 480};

TEST(ToolPlaces, WindowsOpenFittedAndBesideTheOpenOnes) {
  struct Case {
    const char* what;
    ToolWindowPlace area;
    float width, height;
    std::vector<ToolWindowPlace> open;
    bool free;  // a spot covering none of them exists
  } cases[] = {
      {"the first window, larger than the main window", kArea, 700, 520, {}, true},
      {"a second beside the first", kArea, 300, 400, {{0, 19, 320, 400}}, true},
      {"a third under the other two", {0, 19, 1280, 960}, 440, 480, {{0, 19, 600, 440}, {600, 19, 440, 480}}, true},
      {"no room left: the least covering spot", kArea, 400, 400, {{0, 19, 320, 480}, {320, 19, 320, 480}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolWindowPlace p = ChooseToolWindowPlace(c.area, c.width, c.height, c.open);
    EXPECT_EQ(p.Width, std::min(c.width, c.area.Width));
    EXPECT_EQ(p.Height, std::min(c.height, c.area.Height));
    EXPECT_TRUE(Inside(c.area, p)) << p.X << "," << p.Y;
    float covered = 0;
    for (const ToolWindowPlace& o : c.open) covered += Overlap(p, o);
    if (c.free) {
      EXPECT_EQ(covered, 0) << p.X << "," << p.Y;
    }
    for (const ToolWindowPlace& o : c.open)  // never hiding another whole
      EXPECT_LT(Overlap(p, o), o.Width * o.Height) << p.X << "," << p.Y;
  }
  // RAM Watch after RAM Search in the default window, where both cannot
  // fit: not on top of it, and as little of it covered as can be.
  const ToolWindowPlace search = ChooseToolWindowPlace(kArea, 600, 440, {});
  const ToolWindowPlace watch = ChooseToolWindowPlace(kArea, 440, 480, {search});
  EXPECT_FALSE(watch.X == search.X && watch.Y == search.Y);
  EXPECT_EQ(Overlap(watch, search), (search.X + search.Width - watch.X) * search.Height);
  EXPECT_EQ(watch.X, kArea.X + kArea.Width - watch.Width);
}

TEST(ToolPlaces, ARememberedPlaceIsReadBackAndKeptInsideTheWindow) {
  ToolWindowPlace p;
  ASSERT_TRUE(ParseToolWindowPlace("120,40,300,200", p));
  EXPECT_EQ(ToolWindowPlaceText(p), "120,40,300,200");
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "1,2,0,4", "1,2,3,-4", "1,2,3,4x", "9999999,0,1,1"}) {
    ToolWindowPlace keep{7, 7, 7, 7};
    EXPECT_FALSE(ParseToolWindowPlace(bad, keep)) << bad;
    EXPECT_EQ(keep, (ToolWindowPlace{7, 7, 7, 7})) << bad;
  }
  // Put on a larger screen before: moved and shrunk into this window.
  const ToolWindowPlace fitted = FitToolWindowPlace(kArea, {900, 700, 800, 300});
  EXPECT_TRUE(Inside(kArea, fitted));
  EXPECT_EQ(fitted.Width, 640);
  EXPECT_EQ(fitted.Height, 300);
}

// The default window's picture, the area beside it growing on a screen of
// the given room.
ToolArea DefaultArea(float roomWidth, float roomHeight) {
  ToolArea a;
  a.Picture = kArea;
  a.Whole = kArea;
  a.MaxWidth = roomWidth;
  a.MaxHeight = roomHeight;
  return a;
}

TEST(ToolPlaces, RamSearchAndRamWatchOpenBesideThePictureWithinTheScreen) {
  struct Case {
    const char* what;
    float roomWidth, roomHeight;
    bool watchRightOfSearch;  // else below the picture
  } cases[] = {
      {"a wide screen: both right of the picture", 1900, 1000, true},
      {"a screen too narrow for three side by side: RAM Watch below", 1600, 1180, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolArea a = DefaultArea(c.roomWidth, c.roomHeight);
    const ToolWindowPlace search = PlaceBesidePicture(a, 600, 440, {});
    const ToolWindowPlace watch = PlaceBesidePicture(a, 440, 480, {search});
    for (const ToolWindowPlace& p : {search, watch}) {
      EXPECT_EQ(Overlap(p, a.Picture), 0) << p.X << "," << p.Y;
      EXPECT_TRUE(Inside(a.Whole, p)) << p.X << "," << p.Y;
    }
    EXPECT_EQ(Overlap(search, watch), 0);
    EXPECT_EQ(search.Width, 600);
    EXPECT_EQ(search.Height, 440);
    EXPECT_EQ(watch.Width, 440);
    EXPECT_EQ(watch.Height, 480);
    EXPECT_EQ(search.X, 640);  // right beside the picture
    EXPECT_EQ(watch.X >= search.X + search.Width, c.watchRightOfSearch);
    EXPECT_LE(a.Whole.Width, c.roomWidth);
    EXPECT_LE(a.Whole.Height, c.roomHeight);
    // Closing RAM Watch shrinks the area to RAM Search's; closing both gives
    // the picture's area back.
    ToolArea less = a;
    less.Whole = ToolAreaHolding(a, {search});
    EXPECT_EQ(less.Whole.Width, 1240);
    EXPECT_EQ(less.Whole.Height, 480);
    EXPECT_EQ(ToolAreaHolding(a, {}), kArea);
  }
}

TEST(ToolPlaces, WithoutRoomAWindowStillKeepsOffThePicture) {
  // A screen no larger than the window: nothing can grow, and the new window
  // covers the picture as little as it can.
  ToolArea a = DefaultArea(640, 480);
  const ToolWindowPlace p = PlaceBesidePicture(a, 300, 200, {});
  EXPECT_EQ(a.Whole, kArea);
  EXPECT_TRUE(Inside(kArea, p));
  // Room for one more column only: the second window goes there, the third
  // shares it with the least overlap, never over the picture.
  ToolArea b = DefaultArea(1100, 480);
  const ToolWindowPlace first = PlaceBesidePicture(b, 440, 480, {});
  const ToolWindowPlace second = PlaceBesidePicture(b, 400, 300, {first});
  EXPECT_EQ(Overlap(first, b.Picture), 0);
  EXPECT_EQ(Overlap(second, b.Picture), 0);
  EXPECT_LE(b.Whole.Width, 1100);
}

TEST(ToolPlaces, ARememberedPlaceOverThePictureMovesBesideIt) {
  ToolArea a = DefaultArea(1900, 1000);
  // Kept from a window that lay over the picture: moved right of it, its
  // height and top kept, the area grown to hold it.
  const ToolWindowPlace moved = PlaceRememberedBesidePicture(a, {100, 40, 440, 300});
  EXPECT_EQ(moved, (ToolWindowPlace{640, 40, 440, 300}));
  EXPECT_EQ(a.Whole.Width, 1080);
  // Beside the picture already: kept as it was.
  ToolArea b = DefaultArea(1900, 1000);
  EXPECT_EQ(PlaceRememberedBesidePicture(b, {700, 60, 400, 500}), (ToolWindowPlace{700, 60, 400, 500}));
  EXPECT_EQ(b.Whole.Width, 1100);
  EXPECT_EQ(b.Whole.Height, 541);
  // Beyond the screen: fitted inside what the screen holds.
  ToolArea c = DefaultArea(1000, 600);
  const ToolWindowPlace fitted = PlaceRememberedBesidePicture(c, {1200, 30, 400, 300});
  EXPECT_TRUE(Inside(c.Whole, fitted));
  EXPECT_LE(c.Whole.Width, 1000);
}

}  // namespace
