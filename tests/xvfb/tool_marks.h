// The tool windows' places as the test driver marks them ("tool-NAME-origin
// X Y" and "tool-NAME-corner X Y" lines, window coordinates).
#pragma once
#include <sstream>
#include <string>

namespace kivo_test {

struct Box {
  int x = -1, y = -1, w = 0, h = 0;
  bool Found() const { return w > 0 && h > 0; }
};

// A tool window's rectangle from its marks (its two corners); empty when
// the marks do not name it.
inline Box WindowOf(const std::string& marks, const std::string& name) {
  int ox = -1000, oy = -1000, ex = -1, ey = -1;
  std::stringstream lines(marks);
  std::string n;
  int a, b;
  while (lines >> n >> a >> b) {
    if (n == "tool-" + name + "-origin") ox = a, oy = b;
    if (n == "tool-" + name + "-corner") ex = a, ey = b;
  }
  if (ox == -1000 || ex < 0) return {};
  return {ox, oy, ex - ox, ey - oy};
}

}  // namespace kivo_test
