// The scan-code and virtual-key numbers of the host key maps against the
// symbolic names of the platform headers that define them (from the
// mingw-w64 headers, which scripts/install-deps.sh installs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "host/input_keys.h"

namespace {

const char* kIncludeDir = "/usr/share/mingw-w64/include";

std::map<std::string, long> Defines(const std::string& file, const std::string& prefix) {
  std::map<std::string, long> values;
  std::ifstream in(std::string(kIncludeDir) + "/" + file);
  std::regex define("^\\s*#define\\s+(" + prefix + "\\w+)\\s+(0x[0-9A-Fa-f]+|[0-9]+)\\b");
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, define)) values.emplace(m[1].str(), std::stol(m[2].str(), nullptr, 0));
  return values;
}

struct HostKey {
  int scancode;
  const char* dik;  // null: the key has no scan code
  const char* vk;   // a VK_ name, a single character, or null for none
};

const HostKey kKeys[] = {
    {4, "DIK_A", "A"}, {5, "DIK_B", "B"}, {6, "DIK_C", "C"}, {7, "DIK_D", "D"}, {8, "DIK_E", "E"},
    {9, "DIK_F", "F"}, {10, "DIK_G", "G"}, {11, "DIK_H", "H"}, {12, "DIK_I", "I"}, {13, "DIK_J", "J"},
    {14, "DIK_K", "K"}, {15, "DIK_L", "L"}, {16, "DIK_M", "M"}, {17, "DIK_N", "N"}, {18, "DIK_O", "O"},
    {19, "DIK_P", "P"}, {20, "DIK_Q", "Q"}, {21, "DIK_R", "R"}, {22, "DIK_S", "S"}, {23, "DIK_T", "T"},
    {24, "DIK_U", "U"}, {25, "DIK_V", "V"}, {26, "DIK_W", "W"}, {27, "DIK_X", "X"}, {28, "DIK_Y", "Y"},
    {29, "DIK_Z", "Z"}, {30, "DIK_1", "1"}, {31, "DIK_2", "2"}, {32, "DIK_3", "3"}, {33, "DIK_4", "4"},
    {34, "DIK_5", "5"}, {35, "DIK_6", "6"}, {36, "DIK_7", "7"}, {37, "DIK_8", "8"}, {38, "DIK_9", "9"},
    {39, "DIK_0", "0"}, {40, "DIK_RETURN", "VK_RETURN"}, {41, "DIK_ESCAPE", "VK_ESCAPE"},
    {42, "DIK_BACK", "VK_BACK"}, {43, "DIK_TAB", "VK_TAB"}, {44, "DIK_SPACE", "VK_SPACE"},
    {45, "DIK_MINUS", "VK_OEM_MINUS"}, {46, "DIK_EQUALS", "VK_OEM_PLUS"}, {47, "DIK_LBRACKET", "VK_OEM_4"},
    {48, "DIK_RBRACKET", "VK_OEM_6"}, {49, "DIK_BACKSLASH", "VK_OEM_5"}, {50, "DIK_BACKSLASH", "VK_OEM_5"},
    {51, "DIK_SEMICOLON", "VK_OEM_1"}, {52, "DIK_APOSTROPHE", "VK_OEM_7"}, {53, "DIK_GRAVE", "VK_OEM_3"},
    {54, "DIK_COMMA", "VK_OEM_COMMA"}, {55, "DIK_PERIOD", "VK_OEM_PERIOD"}, {56, "DIK_SLASH", "VK_OEM_2"},
    {57, "DIK_CAPITAL", "VK_CAPITAL"}, {58, "DIK_F1", "VK_F1"}, {59, "DIK_F2", "VK_F2"}, {60, "DIK_F3", "VK_F3"},
    {61, "DIK_F4", "VK_F4"}, {62, "DIK_F5", "VK_F5"}, {63, "DIK_F6", "VK_F6"}, {64, "DIK_F7", "VK_F7"},
    {65, "DIK_F8", "VK_F8"}, {66, "DIK_F9", "VK_F9"}, {67, "DIK_F10", "VK_F10"}, {68, "DIK_F11", "VK_F11"},
    {69, "DIK_F12", "VK_F12"}, {70, "DIK_SYSRQ", "VK_SNAPSHOT"}, {71, "DIK_SCROLL", "VK_SCROLL"},
    {72, "DIK_PAUSE", "VK_PAUSE"}, {73, "DIK_INSERT", "VK_INSERT"}, {74, "DIK_HOME", "VK_HOME"},
    {75, "DIK_PRIOR", "VK_PRIOR"}, {76, "DIK_DELETE", "VK_DELETE"}, {77, "DIK_END", "VK_END"},
    {78, "DIK_NEXT", "VK_NEXT"}, {79, "DIK_RIGHT", "VK_RIGHT"}, {80, "DIK_LEFT", "VK_LEFT"},
    {81, "DIK_DOWN", "VK_DOWN"}, {82, "DIK_UP", "VK_UP"}, {83, "DIK_NUMLOCK", "VK_NUMLOCK"},
    {84, "DIK_DIVIDE", "VK_DIVIDE"}, {85, "DIK_MULTIPLY", "VK_MULTIPLY"}, {86, "DIK_SUBTRACT", "VK_SUBTRACT"},
    {87, "DIK_ADD", "VK_ADD"}, {88, "DIK_NUMPADENTER", "VK_RETURN"}, {89, "DIK_NUMPAD1", "VK_NUMPAD1"},
    {90, "DIK_NUMPAD2", "VK_NUMPAD2"}, {91, "DIK_NUMPAD3", "VK_NUMPAD3"}, {92, "DIK_NUMPAD4", "VK_NUMPAD4"},
    {93, "DIK_NUMPAD5", "VK_NUMPAD5"}, {94, "DIK_NUMPAD6", "VK_NUMPAD6"}, {95, "DIK_NUMPAD7", "VK_NUMPAD7"},
    {96, "DIK_NUMPAD8", "VK_NUMPAD8"}, {97, "DIK_NUMPAD9", "VK_NUMPAD9"}, {98, "DIK_NUMPAD0", "VK_NUMPAD0"},
    {99, "DIK_DECIMAL", "VK_DECIMAL"}, {100, "DIK_OEM_102", "VK_OEM_102"}, {101, "DIK_APPS", "VK_APPS"},
    {102, "DIK_POWER", nullptr}, {103, "DIK_NUMPADEQUALS", nullptr}, {104, "DIK_F13", "VK_F13"},
    {105, "DIK_F14", "VK_F14"}, {106, "DIK_F15", "VK_F15"}, {107, nullptr, "VK_F16"}, {115, nullptr, "VK_F24"},
    {120, "DIK_STOP", nullptr}, {127, "DIK_MUTE", "VK_VOLUME_MUTE"}, {128, "DIK_VOLUMEUP", "VK_VOLUME_UP"},
    {129, "DIK_VOLUMEDOWN", "VK_VOLUME_DOWN"}, {133, "DIK_NUMPADCOMMA", "VK_SEPARATOR"},
    {135, "DIK_ABNT_C1", nullptr}, {136, "DIK_KANA", "VK_KANA"}, {137, "DIK_YEN", nullptr},
    {138, "DIK_CONVERT", "VK_CONVERT"}, {139, "DIK_NOCONVERT", "VK_NONCONVERT"},
    {224, "DIK_LCONTROL", "VK_LCONTROL"}, {225, "DIK_LSHIFT", "VK_LSHIFT"}, {226, "DIK_LMENU", "VK_LMENU"},
    {227, "DIK_LWIN", "VK_LWIN"}, {228, "DIK_RCONTROL", "VK_RCONTROL"}, {229, "DIK_RSHIFT", "VK_RSHIFT"},
    {230, "DIK_RMENU", "VK_RMENU"}, {231, "DIK_RWIN", "VK_RWIN"},
    {258, "DIK_NEXTTRACK", "VK_MEDIA_NEXT_TRACK"},
    {259, "DIK_CIRCUMFLEX", "VK_MEDIA_PREV_TRACK"},  // 0x90, also the previous-track key
    {260, "DIK_MEDIASTOP", "VK_MEDIA_STOP"}, {261, "DIK_PLAYPAUSE", "VK_MEDIA_PLAY_PAUSE"},
    {262, "DIK_MUTE", "VK_VOLUME_MUTE"}, {263, "DIK_MEDIASELECT", "VK_LAUNCH_MEDIA_SELECT"},
    {265, "DIK_MAIL", "VK_LAUNCH_MAIL"}, {266, "DIK_CALCULATOR", "VK_LAUNCH_APP2"},
    {267, "DIK_MYCOMPUTER", "VK_LAUNCH_APP1"}, {268, "DIK_WEBSEARCH", "VK_BROWSER_SEARCH"},
    {269, "DIK_WEBHOME", "VK_BROWSER_HOME"}, {270, "DIK_WEBBACK", "VK_BROWSER_BACK"},
    {271, "DIK_WEBFORWARD", "VK_BROWSER_FORWARD"}, {272, "DIK_WEBSTOP", "VK_BROWSER_STOP"},
    {273, "DIK_WEBREFRESH", "VK_BROWSER_REFRESH"}, {274, "DIK_WEBFAVORITES", "VK_BROWSER_FAVORITES"},
    {282, "DIK_SLEEP", "VK_SLEEP"},
};

TEST(InputSystemHeaders, HostKeysHaveTheScanCodesAndVirtualKeysOfTheirNames) {
  if (!std::filesystem::exists(std::string(kIncludeDir) + "/dinput.h"))
    GTEST_SKIP() << "the mingw-w64 headers (package mingw-w64-common) are not installed";
  auto dik = Defines("dinput.h", "DIK_");
  auto vk = Defines("winuser.h", "VK_");
  ASSERT_GT(dik.size(), 100u);
  ASSERT_GT(vk.size(), 100u);
  for (const HostKey& k : kKeys) {
    long code = 0;
    if (k.dik) {
      ASSERT_TRUE(dik.count(k.dik)) << k.dik;
      code = dik[k.dik];
    }
    EXPECT_EQ(ScancodeToKeyCode(k.scancode), code) << "scancode " << k.scancode << " " << (k.dik ? k.dik : "none");
    long v = 0;
    if (k.vk && k.vk[1] == 0) {
      v = k.vk[0];
    } else if (k.vk) {
      ASSERT_TRUE(vk.count(k.vk)) << k.vk;
      v = vk[k.vk];
    }
    if (k.vk || k.scancode == 102 || k.scancode == 103 || k.scancode == 120 || k.scancode == 137) {
      EXPECT_EQ(ScancodeToVirtualKey(k.scancode), v) << "scancode " << k.scancode << " " << (k.vk ? k.vk : "none");
    }
  }
  // The named modifier and key constants of the input layer.
  EXPECT_EQ(kKeyLeftCtrl, dik["DIK_LCONTROL"]);
  EXPECT_EQ(kKeyRightAlt, dik["DIK_RMENU"]);
  EXPECT_EQ(kKeyRightWin, dik["DIK_RWIN"]);
  EXPECT_EQ(kVkRightAlt, vk["VK_RMENU"]);
  EXPECT_EQ(kVkControl, vk["VK_CONTROL"]);
}

}  // namespace
