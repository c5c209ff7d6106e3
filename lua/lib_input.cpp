// The joypad and input libraries: the emulated pads as the machine sees
// them and as the host devices give them, the script's input override for
// the coming frame, the host keyboard and mouse, and the prompts.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "host/input.h"
#include "host/pads.h"
#include "host/present.h"
#include "host/run_state.h"
#include "lua/host.h"
#include "lua/overlay.h"

// Gives Lua scripts the joypad and input tables. Pad reads start from one packed 64-bit word in
// which a clear bit means pressed, and kButtons turns its bits into named fields for the
// controller asked for; get takes the word from InputPackPads, peek from InputReadPhysicalPads.
// Set uses the same rows the other way, to turn fields into a value and a mask. Keyboard, cursor
// and prompt functions work through the host objects and the LuaInput hooks. LuaOpenInputLibraries
// registers both tables in a Lua state.
void LuaSetHelp(lua_CFunction f, const char* text);
void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg);

// Its hooks may be empty, so the code here tests each one before the call.
LuaInputLink LuaInput;

namespace {

// Ties one button of one controller to its bit in the packed word. Bits 32 to 39 go to the high
// halves that Set passes on, so X on controller 1, bit 32, becomes bit 0 there.
struct ButtonRow {
  uint16_t Controller;
  uint16_t Bit;
  const char* Name;
};
// Each bit from 0 to 39 appears once. Controllers 27 and 28 are the numbers ControllerArg gives
// for '1B' and '1C'; they have no X, Y, Z or mode. Names repeat between controllers, so a lookup
// needs the controller too.
const ButtonRow kButtons[] = {
    {1, 0, "up"},     {1, 1, "down"},   {1, 2, "left"},   {1, 3, "right"},  {1, 4, "A"},      {1, 5, "B"},
    {1, 6, "C"},      {1, 7, "start"},  {1, 32, "X"},     {1, 33, "Y"},     {1, 34, "Z"},     {1, 35, "mode"},
    {2, 24, "up"},    {2, 25, "down"},  {2, 26, "left"},  {2, 27, "right"}, {2, 28, "A"},     {2, 29, "B"},
    {2, 30, "C"},     {2, 31, "start"}, {2, 36, "X"},     {2, 37, "Y"},     {2, 38, "Z"},     {2, 39, "mode"},
    {27, 8, "up"},    {27, 9, "down"},  {27, 10, "left"}, {27, 11, "right"}, {27, 12, "A"},   {27, 13, "B"},
    {27, 14, "C"},    {27, 15, "start"}, {28, 16, "up"},  {28, 17, "down"}, {28, 18, "left"}, {28, 19, "right"},
    {28, 20, "A"},    {28, 21, "B"},    {28, 22, "C"},    {28, 23, "start"},
};
static_assert(sizeof kButtons / sizeof kButtons[0] == 40);

// The controller argument; index is moved past it when one was given.
int ControllerArg(lua_State* L, int& index) {
  const int type = lua_type(L, index);
  // A table, nil or nothing in this place means controller 1 and leaves index alone, which lets
  // Set find its table at 1 as well as at 2.
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return 1;
  int n = 0;
  if (type == LUA_TSTRING) {
    const char* s = lua_tostring(L, index);
    // "1B" gives 27 and "1c" gives 28. s[1] is tested before strchr because strchr also finds the
    // terminating zero. Other strings must read as numbers, so "2" is accepted.
    if ((s[0] == '1') && s[1] && !s[2] && std::strchr("aAbBcC", s[1])) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
      n = c == 'a' ? 1 : c == 'b' ? 27 : 28;
    } else {
      const double v = luaL_checknumber(L, index);
      n = std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e6, 1e6));
    }
  } else {
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined, and NaN would pass through the clamp. Both 0 and 1000000 then fail the check
    // below. Fractions are cut, so 2.9 is controller 2.
    const double v = lua_tonumber(L, index);
    n = std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e6, 1e6));
  }
  ++index;
  if (n != 1 && n != 2 && n != 27 && n != 28) luaL_error(L, "controller number must be 1, 2, '1B', or '1C'");
  return n;
}

// which: 0 all buttons, 1 pressed only, 2 released only.
int PadTable(lua_State* L, uint64_t packed, int which) {
  int index = 1;
  const int controller = ControllerArg(L, index);
  lua_newtable(L);
  for (const ButtonRow& b : kButtons) {
    if (b.Controller != controller) continue;
    // Active low: with bit 4 clear and the others set, controller 1 gets A = true and false for
    // the rest.
    const bool pressed = ((packed >> b.Bit) & 1) == 0;
    // Skipped buttons are left out of the table, so getdown holds only true values and getup only
    // false ones.
    if ((which == 1 && !pressed) || (which == 2 && pressed)) continue;
    lua_pushboolean(L, pressed);
    lua_setfield(L, -2, b.Name);
  }
  return 1;
}

int Get(lua_State* L) { return PadTable(L, InputPackPads(), 0); }
int GetDown(lua_State* L) { return PadTable(L, InputPackPads(), 1); }
int GetUp(lua_State* L) { return PadTable(L, InputPackPads(), 2); }
int Peek(lua_State* L) { return PadTable(L, InputReadPhysicalPads(), 0); }
int PeekDown(lua_State* L) { return PadTable(L, InputReadPhysicalPads(), 1); }
int PeekUp(lua_State* L) { return PadTable(L, InputReadPhysicalPads(), 2); }

// Builds an override from the fields present in the table: mask marks the buttons named, value
// holds their levels with 1 for released. {A=true, start=false} on controller 1 gives mask 0x90
// and value 0x80.
int Set(lua_State* L) {
  int index = 1;
  const int controller = ControllerArg(L, index);
  luaL_checktype(L, index, LUA_TTABLE);
  uint64_t value = 0, mask = 0;
  for (const ButtonRow& b : kButtons) {
    if (b.Controller != controller) continue;
    lua_getfield(L, index, b.Name);
    // nil and false differ: a missing field stays out of the mask, while false enters it as
    // released.
    if (!lua_isnil(L, -1)) {
      mask |= uint64_t{1} << b.Bit;
      if (!lua_toboolean(L, -1)) value |= uint64_t{1} << b.Bit;
    }
    lua_pop(L, 1);
  }
  InputSetScriptOverride(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                         static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32));
  return 0;
}

// ---- input ----

const char* KeyName(int vk) {
  static char letter[2];
  switch (vk) {
    case 1: return "leftclick";
    case 2: return "rightclick";
    case 4: return "middleclick";
    case 8: return "backspace";
    case 9: return "tab";
    case 13: return "enter";
    case 16: return "shift";
    case 17: return "control";
    case 18: return "alt";
    case 19: return "pause";
    case 20: return "capslock";
    case 27: return "escape";
    case 32: return "space";
    case 33: return "pageup";
    case 34: return "pagedown";
    case 35: return "end";
    case 36: return "home";
    case 37: return "left";
    case 38: return "up";
    case 39: return "right";
    case 40: return "down";
    case 45: return "insert";
    case 46: return "delete";
    case 106: return "numpad*";
    case 107: return "numpad+";
    case 109: return "numpad-";
    case 110: return "numpad.";
    case 111: return "numpad/";
    case 144: return "numlock";
    case 145: return "scrolllock";
    case 186: return "semicolon";
    case 187: return "plus";
    case 188: return "comma";
    case 189: return "minus";
    case 190: return "period";
    case 191: return "slash";
    case 192: return "tilde";
    case 219: return "leftbracket";
    case 220: return "backslash";
    case 221: return "rightbracket";
    case 222: return "quote";
    default: break;
  }
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    letter[0] = static_cast<char>(vk), letter[1] = 0;
    return letter;
  }
  static const char* const kNumpad[10] = {"numpad0", "numpad1", "numpad2", "numpad3", "numpad4",
                                          "numpad5", "numpad6", "numpad7", "numpad8", "numpad9"};
  if (vk >= 96 && vk <= 105) return kNumpad[vk - 96];
  static const char* const kF[24] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                     "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                     "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
  // 112 is F1 and 135 is F24, the last entry of kF.
  if (vk >= 112 && vk <= 135) return kF[vk - 112];
  return nullptr;
}

int InputGet(lua_State* L) {
  uint8_t keys[256] = {}, vks[256] = {};
  if (InputHost) {
    // A failed read may leave the buffer partly filled, so it is zeroed and the keys read as up.
    if (!InputHost->ReadKeyboard(keys, vks)) std::memset(vks, 0, sizeof vks);
  } else {
    std::memcpy(vks, InputDevices.VirtualKeys, sizeof vks);
  }
  lua_newtable(L);
  for (int vk = 1; vk < 255; ++vk) {
    const char* name = KeyName(vk);
    if (!name) continue;
    bool down = vks[vk] != 0;
    // With the hook set, caps, num and scroll lock report whether the lock is on, not whether the
    // key is held.
    if ((vk == 20 || vk == 144 || vk == 145) && LuaInput.KeyToggled) down = LuaInput.KeyToggled(vk);
    // Keys that are up get no field, so a script sees nil for them, not false.
    if (!down) continue;
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, name);
  }
  int cx = 0, cy = 0;
  if (LuaInput.CursorPosition && LuaInput.CursorPosition(cx, cy)) {
    int areaW = 320, areaH = 240;
    if (Platform) Platform->DrawArea(areaW, areaH);
    Rect dst, src;
    DdrawComputeRects(areaW, areaH, dst, src);
    int w, h;
    OverlayPictureSize(w, h);
    // Scales from the draw area to the emulated picture: with dst.Left 0, a width of 640 and w
    // 320, cx 100 gives 50. The product is 64-bit against overflow, and the max keeps an empty
    // rectangle from dividing by zero. Nothing is clamped, so a cursor outside the picture can
    // give negative values or values beyond its size.
    const int64_t mx = static_cast<int64_t>(cx - dst.Left) * w / std::max(dst.Right - dst.Left, 1);
    const int64_t my = static_cast<int64_t>(cy - dst.Top) * h / std::max(dst.Bottom - dst.Top, 1);
    lua_pushinteger(L, static_cast<lua_Integer>(mx));
    lua_setfield(L, -2, "xmouse");
    lua_pushinteger(L, static_cast<lua_Integer>(my));
    lua_setfield(L, -2, "ymouse");
  }
  return 1;
}

int InputPopup(lua_State* L) { return LuaPopup(L, "yesno", "question"); }

// Returns nil when no hook is set or the hook returns false. An accepted but empty answer comes
// back as "", so a script can tell the two apart.
int Prompt(lua_State* L) {
  const std::string message = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "";
  const std::string initial = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  int maxLength = 100;
  if (lua_type(L, 3) == LUA_TNUMBER) {
    const double v = lua_tonumber(L, 3);
    // Keeps the limit within 0 to 65536, so -5 becomes 0 and the casts to size_t below cannot
    // wrap.
    maxLength = std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, 0.0, 65536.0));
  }
  std::string answer;
  if (!LuaInput.Prompt || !LuaInput.Prompt(LuaIdOf(L), message, initial, maxLength, answer)) {
    lua_pushnil(L);
    return 1;
  }
  // The limit counts bytes and is applied here whatever length the hook returned.
  if (answer.size() > static_cast<size_t>(maxLength)) answer.resize(static_cast<size_t>(maxLength));
  lua_pushlstring(L, answer.data(), answer.size());
  return 1;
}

const luaL_Reg kJoypad[] = {{"get", Get},         {"getdown", GetDown},   {"getup", GetUp},    {"peek", Peek},
                            {"peekdown", PeekDown}, {"peekup", PeekUp},   {"set", Set},        {"read", Get},
                            {"readdown", GetDown}, {"readup", GetUp},     {"write", Set},      {nullptr, nullptr}};
const luaL_Reg kInput[] = {{"get", InputGet},       {"popup", InputPopup}, {"prompt", Prompt},
                           {"read", InputGet},      {nullptr, nullptr}};

}  // namespace

void LuaOpenInputLibraries(lua_State* L) {
  // Help texts are set once for the process, while the registration below runs for each Lua state
  // opened.
  static bool helpDone = false;
  if (!helpDone) {
    helpDone = true;
    for (lua_CFunction f : {Get, GetDown, GetUp, Peek, PeekDown, PeekUp}) LuaSetHelp(f, "[controller=1]");
    LuaSetHelp(Set, "[controller=1,]inputtable");
    LuaSetHelp(InputGet, "");
    LuaSetHelp(InputPopup, "message[,type=\"yesno\"[,icon=\"question\"]]");
    LuaSetHelp(Prompt, "[message=\"\"[,default=\"\"[,maxlength=100]]]");
  }
  LuaRegisterShared(L, "joypad", kJoypad);
  lua_pop(L, 1);
  LuaRegisterShared(L, "input", kInput);
  lua_pop(L, 1);
}
