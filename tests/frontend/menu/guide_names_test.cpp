// The user guide and the README name only menus and hotkeys that exist: a
// menu path is written in double quotes with " -> " between its items
// ("Options -> Bios/Misc Files..."), a hotkey by its name in the hotkey list
// in double quotes followed by "hotkey" ("Frame Advance" hotkey, or a list:
// "Frame Search", "Frame Search Prev" and "Frame Search Result" hotkeys).
// Each is looked up in the menu model and the hotkey table.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host/hotkeys.h"
#include "frontend/menu.h"

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() { return fs::path(KIVO_TEST_FIXTURES).parent_path().parent_path(); }

// The pages a user reads.
std::vector<fs::path> UserPages() {
  std::vector<fs::path> pages = {SourceDir() / "README.md"};
  for (const char* page : {"dialogs.md", "script-window.md", "window.md", "tools.md"})
    pages.push_back(SourceDir() / "docs" / page);
  for (const auto& e : fs::directory_iterator(SourceDir() / "docs"))
    if (e.path().filename().string().rfind("guide-", 0) == 0 && e.path().extension() == ".md")
      pages.push_back(e.path());
  return pages;
}

// The text with every run of white space (line breaks and indentation
// included) made one space.
std::string Flattened(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

struct Names {
  std::vector<std::string> menus, hotkeys;
};

Names NamesIn(const std::string& text) {
  Names n;
  std::vector<std::string> chain;  // quoted names joined by ", ", " and ", " .. "
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    const size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string name = text.substr(at + 1, end - at - 1);
    if (name.find(" -> ") != std::string::npos) n.menus.push_back(name);
    chain.push_back(name);
    const std::string after = text.substr(end + 1, 12);
    at = end + 1;
    if (after.rfind(" hotkey", 0) == 0) {
      n.hotkeys.insert(n.hotkeys.end(), chain.begin(), chain.end());
      chain.clear();
    } else if (after.rfind(", \"", 0) == 0 || after.rfind(" and \"", 0) == 0 || after.rfind(" .. \"", 0) == 0) {
      // The list goes on.
    } else {
      chain.clear();
    }
  }
  return n;
}

// The menu entry at the end of a path, or null.
const MenuItem* MenuAt(const std::string& path) {
  const MenuItem* item = &MainMenu.Root;
  size_t from = 0;
  while (item) {
    const size_t arrow = path.find(" -> ", from);
    item = item->Child(path.substr(from, arrow == std::string::npos ? std::string::npos : arrow - from));
    if (arrow == std::string::npos) return item;
    from = arrow + 4;
  }
  return nullptr;
}

bool HotkeyNamed(const std::string& name) {
  for (const HotkeyRecord& r : HotkeyTable)
    if (r.Description && name == r.Description) return true;
  return false;
}

TEST(GuideNames, EveryMenuAndHotkeyTheGuideNamesExists) {
  BuildMainMenu();
  std::set<std::string> menus, hotkeys;
  for (const fs::path& page : UserPages()) {
    SCOPED_TRACE(page.string());
    ASSERT_TRUE(fs::exists(page));
    const Names n = NamesIn(Flattened(page));
    for (const std::string& m : n.menus) {
      EXPECT_NE(MenuAt(m), nullptr) << "no menu \"" << m << "\"";
      menus.insert(m);
    }
    for (const std::string& h : n.hotkeys) {
      EXPECT_TRUE(HotkeyNamed(h)) << "no hotkey \"" << h << "\"";
      hotkeys.insert(h);
    }
  }
  // The guide's own subjects are among them: the boot ROMs' menu, the
  // hotkey settings, frame advance and frame search.
  for (const char* m : {"Options -> Bios/Misc Files...", "Options -> Input...", "Tools -> RAM Search",
                        "Tools -> RAM Watch", "Tools -> Movie -> Record New Movie"})
    EXPECT_TRUE(menus.count(m)) << m;
  for (const char* h : {"Frame Advance", "Pause/Unpause", "Frame Search", "Frame Search Prev", "Frame Search Result"})
    EXPECT_TRUE(hotkeys.count(h)) << h;
}

TEST(GuideNames, TheReaderFindsNamesAndTheLookUpRefusesWrongOnes) {
  BuildMainMenu();
  const Names n = NamesIn(
      "the \"A\" hotkey, \"B\", \"C\" and \"D\" hotkeys, \"Save State 1\" .. \"Save State 0\" hotkeys, "
      "\"E\" alone, \"File -> Open ROM\", \"Option > Directories/Files\"");
  EXPECT_EQ(n.hotkeys, (std::vector<std::string>{"A", "B", "C", "D", "Save State 1", "Save State 0"}));
  EXPECT_EQ(n.menus, (std::vector<std::string>{"File -> Open ROM"}));
  EXPECT_NE(MenuAt("File -> Open ROM"), nullptr);
  EXPECT_EQ(MenuAt("Option -> Directories/Files"), nullptr);
  EXPECT_EQ(MenuAt("Options -> Bios/Misc Files... -> More"), nullptr);
  EXPECT_TRUE(HotkeyNamed("Frame Advance"));
  EXPECT_FALSE(HotkeyNamed("Frame Advance Key"));
}

}  // namespace
