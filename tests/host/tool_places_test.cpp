// Where tool windows open: a spot that covers no open tool window, fitted
// to the main window, and a remembered place read back from its text.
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

}  // namespace
