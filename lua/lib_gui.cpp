// The gui library: drawing over the picture (deferred while the script runs
// outside its after-frame callbacks), reading it back, GD images, colour
// parsing, the script's opacity and message boxes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/host_platform.h"
#include "lua/host.h"
#include "lua/overlay.h"

// Lets scripts draw over the picture, read it back, parse colours and show message boxes. A
// drawing function checks its arguments, turns colours into 0xRRGGBBAA scaled by the script's
// opacity, then asks DrawingMode whether to draw now, queue the call or drop it. Queued calls wait
// in the registry list "lazygui" as the function with its arguments, so calling an entry later
// goes through the same function again. Boxes can also be drawn through a script function that
// maps each colour under them to a new one.
void LuaSetHelp(lua_CFunction f, const char* text);
void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg);

namespace {

// Drawing calls past this count are dropped without an error, so a script that keeps drawing with
// no frame to show it cannot grow the queue without end.
constexpr uint32_t kDeferredDrawingLimit = 16384;

struct NamedColour {
  const char* Name;
  uint32_t Value;
};
const NamedColour kNamedColours[] = {
    {"white", 0xFFFFFFFF}, {"black", 0x000000FF},  {"clear", 0x00000000},      {"gray", 0x7F7F7FFF},
    {"grey", 0x7F7F7FFF},  {"red", 0xFF0000FF},    {"orange", 0xFF7F00FF},     {"yellow", 0xFFFF00FF},
    {"chartreuse", 0x7FFF00FF}, {"green", 0x00FF00FF}, {"teal", 0x00FF7FFF}, {"cyan", 0x00FFFFFF},
    {"blue", 0x0000FFFF},  {"purple", 0x7F00FFFF}, {"magenta", 0xFF00FFFF},
};

// Compares without regard to case. Both texts must end together, so "red" does not match "redd".
// The unsigned casts matter because tolower is undefined for negative characters.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// A number as an integer without undefined conversions.
int64_t ToInteger(double v, bool round) {
  // NaN becomes 0 and infinities are clamped. The bound of 9.0e15 lies below 2^53, so a double
  // holds it exactly and the cast cannot overflow.
  if (std::isnan(v)) return 0;
  if (round) v = std::nearbyint(v);
  return static_cast<int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

// Starts from opaque black and fills in the channels given: {255, 128, 0} gives 0xFF8000FF, and
// {r=255, a=64} gives 0xFF000040. The index must be absolute, because the loop pushes onto the
// stack.
uint32_t TableColour(lua_State* L, int index) {
  uint32_t colour = 0x000000FF;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    int key = 0;
    if (lua_type(L, -2) == LUA_TNUMBER) {
      // Clamped before the narrowing cast; keys outside 1 to 4 then fall to the default case and
      // are ignored.
      key = static_cast<int>(std::clamp<int64_t>(ToInteger(lua_tonumber(L, -2), false), -1, 5));
    } else if (lua_type(L, -2) == LUA_TSTRING) {
      const char* s = lua_tostring(L, -2);
      // The first letter decides, so "r", "R" and "red" name the same channel.
      switch (std::tolower(static_cast<unsigned char>(s[0]))) {
        case 'r': key = 1; break;
        case 'g': key = 2; break;
        case 'b': key = 3; break;
        case 'a': key = 4; break;
        default: key = 0;
      }
    }
    uint32_t value = 0;
    // Numeric strings count as numbers and other values as 0. The result is rounded and held to a
    // byte: 300 becomes 255 and -5 becomes 0.
    if (lua_type(L, -1) == LUA_TNUMBER || (lua_type(L, -1) == LUA_TSTRING && lua_isnumber(L, -1)))
      value = static_cast<uint32_t>(std::clamp<int64_t>(ToInteger(lua_tonumber(L, -1), true), 0, 255));
    switch (key) {
      case 1: colour |= value << 24; break;
      case 2: colour |= value << 16; break;
      case 3: colour |= value << 8; break;
      // Alpha replaces instead of being or-ed in, because the starting colour already has it at
      // 0xFF.
      case 4: colour = (colour & 0xFFFFFF00u) | value; break;
      default: break;
    }
    lua_pop(L, 1);
  }
  return colour;
}

}  // namespace

uint32_t LuaParseColour(lua_State* L, int index, uint32_t fallback) {
  // A relative index is made absolute before anything is pushed: with three values on the stack,
  // -1 becomes 3. Pseudo-indices such as the registry stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TNUMBER:
      // Keeps the low 32 bits, so -1 gives 0xFFFFFFFF, opaque white.
      return static_cast<uint32_t>(ToInteger(lua_tonumber(L, index), false));
    case LUA_TSTRING: {
      const char* s = lua_tostring(L, index);
      if (s[0] == '#') {
        const size_t n = std::strlen(s + 1);
        uint32_t v = 0;
        for (const char* p = s + 1; std::isxdigit(static_cast<unsigned char>(*p)); ++p)
          v = v << 4 | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(*p))
                                                 ? *p - '0'
                                                 : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10);
        // Fewer than eight digits are moved to the top, and up to six get full alpha: "#FF7F00"
        // becomes 0xFF7F0000, then 0xFF7F00FF. Seven digits leave the low half of alpha at 0.
        if (n > 0 && n <= 8) v = n == 8 ? v : v << (4 * (8 - n));
        if (n <= 6) v |= 0xFF;
        return v;
      }
      for (const NamedColour& c : kNamedColours)
        if (SameText(s, c.Name)) return c.Value;
      // Matches on the first four letters, so "random" works as well as "rand".
      if (std::strlen(s) >= 4 && SameText(std::string(s, 4).c_str(), "rand")) {
        // Masking to 15 bits gives the same scale whatever RAND_MAX is: 0 maps to 0 and 0x7FFF to
        // 255.
        auto channel = [] { return static_cast<uint32_t>((std::rand() & 0x7FFF) * 255 / 0x7FFF); };
        const uint32_t r = channel(), g = channel(), b = channel();
        return r << 24 | g << 16 | b << 8 | 0xFF;
      }
      return fallback;
    }
    case LUA_TTABLE:
      return TableColour(L, index);
    case LUA_TFUNCTION:
      // Alpha 0: in gui.box the plain fill or outline is thereby transparent where a function
      // draws instead.
      return 0;
    default:
      return fallback;
  }
}

namespace {

LuaScriptContext* ContextOf(lua_State* L) { return LuaContextOf(L); }

// Opacity 255 is neutral and 128 turns alpha 0xFF into 0x80. Larger values strengthen translucent
// colours: 510 turns alpha 64 into 128, with 255 as the cap. The product needs 64 bits because
// Opacity can reach 0x7FFFFFFF.
uint32_t ScaleByOpacity(lua_State* L, uint32_t colour) {
  LuaScriptContext* c = ContextOf(L);
  if (!c || c->Opacity == 255) return colour;
  const uint64_t a = std::min<uint64_t>(255, static_cast<uint64_t>(c->Opacity) * (colour & 0xFF) / 255);
  return (colour & 0xFFFFFF00u) | static_cast<uint32_t>(a);
}

uint32_t ColourArg(lua_State* L, int index, uint32_t fallback) {
  return ScaleByOpacity(L, LuaParseColour(L, index, fallback));
}

// Truncates toward zero and limits to a thousand million either way, so the sum or difference of
// two coordinates still fits an int.
int CheckInt(lua_State* L, int index) {
  return static_cast<int>(std::clamp<int64_t>(ToInteger(luaL_checknumber(L, index), false), -1000000000, 1000000000));
}

// What a drawing call does after its argument tests: 0 nothing (maximum
// speed, or dropped), 1 queued for the next rendered frame, 2 draw now.
int DrawingMode(lua_State* L, lua_CFunction self) {
  LuaScriptContext* c = ContextOf(L);
  if (!c) return 2;
  if (c->SpeedMode == 3) return 0;
  // A queued function called later gets past this point only if DrawingDeferred is off by then;
  // otherwise it would be queued again.
  if (!c->DrawingDeferred) return 2;
  if (c->DeferredDrawingCount >= kDeferredDrawingLimit) return 0;
  ++c->DeferredDrawingCount;
  // Taken before anything is pushed: it is the number of arguments to copy and the height restored
  // at the end.
  const int n = lua_gettop(L);
  luaL_checkstack(L, 4, "gui");
  lua_getfield(L, LUA_REGISTRYINDEX, "lazygui");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "lazygui");
  }
  const int list = lua_gettop(L);
  // The function goes first and its arguments after it: gui.pixel(10, 20, "red") is kept as
  // {Pixel, 10, 20, "red", n = 4}.
  lua_createtable(L, n + 1, 0);
  lua_pushcfunction(L, self);
  lua_rawseti(L, -2, 1);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, i);
    lua_rawseti(L, -2, i + 1);
  }
  // Arguments may be nil: the entry's length must count them all.
  lua_pushinteger(L, n + 1);
  lua_setfield(L, -2, "n");
  lua_rawseti(L, list, static_cast<int>(lua_objlen(L, list)) + 1);
  lua_settop(L, n);
  return 1;
}

int Pixel(lua_State* L) {
  const int x = CheckInt(L, 1), y = CheckInt(L, 2);
  const uint32_t colour = ColourArg(L, 3, 0xFFFFFFFF);
  // Comes after the argument checks, as in the other drawing functions, so a bad argument raises
  // its error at the script's own call even when the drawing is queued or dropped.
  if (DrawingMode(L, Pixel) != 2) return 0;
  OverlayDrawPixel(x, y, OverlayColour(colour));
  return 0;
}

int Line(lua_State* L) {
  const int x1 = CheckInt(L, 1), y1 = CheckInt(L, 2), x2 = CheckInt(L, 3), y2 = CheckInt(L, 4);
  const uint32_t colour = ColourArg(L, 5, 0xFFFFFFFF);
  const bool skip = lua_toboolean(L, 6) != 0;
  if (DrawingMode(L, Line) != 2) return 0;
  OverlayDrawLine(x1, y1, x2, y2, OverlayColour(colour), skip);
  return 0;
}

// Box parts drawn through a script function of (r, g, b); the function's
// results are kept per input colour for the whole gui.box call.
struct PixelFunction {
  lua_State* L;
  // An absolute stack index of the script function; it must stay valid while the box is drawn.
  int Index;
  // A pointer, so the fill and the outline of one box can share results.
  std::map<uint32_t, uint32_t>* Cache;
  bool Extrapolate;

  uint32_t Call(uint32_t rgb) {
    auto it = Cache->find(rgb);
    if (it != Cache->end()) return it->second;
    lua_pushvalue(L, Index);
    lua_pushinteger(L, (rgb >> 16) & 0xFF);
    lua_pushinteger(L, (rgb >> 8) & 0xFF);
    lua_pushinteger(L, rgb & 0xFF);
    // Not a protected call: an error in the script's function ends gui.box and passes to its
    // caller.
    lua_call(L, 3, 3);
    int out[3];
    for (int k = 0; k < 3; ++k) {
      // The three results lie at -3, -2 and -1, so k = 0 is red.
      if (!lua_isnumber(L, -3 + k)) luaL_error(L, "the box function must return three numbers");
      out[k] = static_cast<int>(std::clamp<int64_t>(ToInteger(lua_tonumber(L, -3 + k), false), -100000, 100000));
    }
    lua_pop(L, 3);
    // Kept unclamped so that the outline can strengthen the change.
    const uint32_t packed = static_cast<uint32_t>(std::clamp(out[0], -512, 767) + 512) << 20 |
                            static_cast<uint32_t>(std::clamp(out[1], -512, 767) + 512) << 10 |
                            static_cast<uint32_t>(std::clamp(out[2], -512, 767) + 512);
    return (*Cache)[rgb] = packed;
  }
  void Apply(int x, int y) {
    // Pixels outside the 320 by 224 picture are neither read nor written, and the function is not
    // called for them.
    if (x < 0 || x > 319 || y < 0 || y > 223) return;
    int rgb[3];
    OverlayGetRgb(x, y, rgb[0], rgb[1], rgb[2]);
    const uint32_t v = Call(static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
    int out[3] = {static_cast<int>(v >> 20) - 512, static_cast<int>((v >> 10) & 0x3FF) - 512,
                  static_cast<int>(v & 0x3FF) - 512};
    for (int k = 0; k < 3; ++k) {
      // Makes the change four times as strong: from 100 to 110 is a step of 10, so the result is 4
      // * 110 - 3 * 100 = 140. It is then clamped to a byte.
      if (Extrapolate) out[k] = 4 * std::clamp(out[k], 0, 255) - 3 * rgb[k];
      out[k] = std::clamp(out[k], 0, 255);
    }
    OverlaySetRgb(x, y, out[0], out[1], out[2]);
  }
};

void OrderBox(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

// Covers the inside alone, as the border belongs to the outline: corners 10 and 13 give 11 and 12.
// The loop bounds are clipped to the picture, so huge coordinates cost no time.
void FillByFunction(int x1, int y1, int x2, int y2, PixelFunction& f) {
  OrderBox(x1, y1, x2, y2);
  for (int y = std::max(y1 + 1, 0); y <= std::min(y2 - 1, 223); ++y)
    for (int x = std::max(x1 + 1, 0); x <= std::min(x2 - 1, 319); ++x) f.Apply(x, y);
}

void OutlineByFunction(int x1, int y1, int x2, int y2, PixelFunction& f) {
  OrderBox(x1, y1, x2, y2);
  // Clamps to one pixel beyond the picture, not to its edge. A side at -50 moves to -1, where
  // Apply ignores it, instead of showing up as a false line at 0.
  x1 = std::clamp(x1, -1, 320), x2 = std::clamp(x2, -1, 320);
  y1 = std::clamp(y1, -1, 224), y2 = std::clamp(y2, -1, 224);
  // The corners are left to the vertical sides. Apply changes what it reads, so a pixel visited
  // twice would be altered twice.
  for (int x = x1 + 1; x < x2; ++x) f.Apply(x, y1);
  for (int y = y1; y <= y2; ++y) f.Apply(x1, y);
  // A box one row high has its row drawn already; the test below does the same for one column.
  if (y1 != y2)
    for (int x = x1 + 1; x < x2; ++x) f.Apply(x, y2);
  if (x1 != x2)
    for (int y = y1; y <= y2; ++y) f.Apply(x2, y);
}

int Box(lua_State* L) {
  int x1 = CheckInt(L, 1), y1 = CheckInt(L, 2), x2 = CheckInt(L, 3), y2 = CheckInt(L, 4);
  const uint32_t rawFill = LuaParseColour(L, 5, 0xFFFFFF3F);
  const uint32_t fill = ScaleByOpacity(L, rawFill);
  // Without an outline argument the fill colour is used at full alpha: 0xFF000040 gives
  // 0xFF0000FF. It is derived from the unscaled fill, so the opacity is applied once to each.
  const uint32_t outline = ScaleByOpacity(L, LuaParseColour(L, 6, rawFill | 0xFF));
  if (DrawingMode(L, Box) != 2) return 0;
  const bool fillFn = lua_isfunction(L, 5), outlineFn = lua_isfunction(L, 6);
  // One function serves both parts here. They share a cache, and the edge strengthens the change
  // so that it stands out from the inside.
  if (fillFn && lua_isnoneornil(L, 6)) {
    std::map<uint32_t, uint32_t> cache;
    PixelFunction inner{L, 5, &cache, false};
    FillByFunction(x1, y1, x2, y2, inner);
    PixelFunction edge{L, 5, &cache, true};
    OutlineByFunction(x1, y1, x2, y2, edge);
    return 0;
  }
  OverlayDrawBox(x1, y1, x2, y2, OverlayColour(outline), OverlayColour(fill));
  // Two caches, because the two functions may give different results for the same colour.
  std::map<uint32_t, uint32_t> fillCache, outlineCache;
  if (fillFn) {
    PixelFunction inner{L, 5, &fillCache, false};
    FillByFunction(x1, y1, x2, y2, inner);
  }
  if (outlineFn) {
    PixelFunction edge{L, 6, &outlineCache, false};
    OutlineByFunction(x1, y1, x2, y2, edge);
  }
  return 0;
}

int Text(lua_State* L) {
  const int x = CheckInt(L, 1), y = CheckInt(L, 2);
  // An explicit nil is accepted and printed; a missing argument raises an error.
  luaL_checkany(L, 3);
  // Formed here even if the call is then queued. The queue keeps the original argument, so its
  // text is formed again when the entry is called.
  const std::string text = LuaFormatPrint(3, L);
  const uint32_t colour = ColourArg(L, 4, 0xFFFFFFFF);
  const uint32_t outline = ColourArg(L, 5, 0x000000FF);
  if (DrawingMode(L, Text) != 2) return 0;
  OverlayDrawText(x, y, text, OverlayColour(colour), OverlayColour(outline));
  return 0;
}

int GetPixel(lua_State* L) {
  const int x = CheckInt(L, 1), y = CheckInt(L, 2);
  const uint32_t v = OverlayReadPixel(x, y);
  lua_pushinteger(L, (v >> 16) & 0xFF);
  lua_pushinteger(L, (v >> 8) & 0xFF);
  lua_pushinteger(L, v & 0xFF);
  return 3;
}

int GdOverlay(lua_State* L) {
  int index = 1, x = 0, y = 0;
  // The leading numbers are optional: the image may be argument 1, 2 or 3, and a single number is
  // x. Testing the exact type keeps an image string from being taken for a coordinate.
  if (lua_type(L, index) == LUA_TNUMBER) x = CheckInt(L, index++);
  if (lua_type(L, index) == LUA_TNUMBER) y = CheckInt(L, index++);
  if (lua_type(L, index) != LUA_TSTRING) luaL_typerror(L, index, "string");
  size_t size = 0;
  const char* data = lua_tolstring(L, index, &size);
  // Copied with its length, since image data may contain zero bytes.
  const std::string image(data, size);
  {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data);
    const bool header = size >= 11 && p[0] == 0xFF && p[1] == 0xFE;
    // The header test comes first, so the size bytes are read only when they exist. Width and
    // height are two bytes each, high byte first, with 4 bytes per pixel after 11 of header: a 2
    // by 2 image needs 27 bytes.
    if (!header || size < 11 + 4 * static_cast<size_t>(p[2] << 8 | p[3]) * static_cast<size_t>(p[4] << 8 | p[5]))
      luaL_error(L, "gui.gdoverlay: the image is not a GD truecolour image");
  }
  LuaScriptContext* c = ContextOf(L);
  const int opacity = c ? static_cast<int>(std::min<uint32_t>(c->Opacity, 1u << 20)) : 255;
  int factor = opacity;
  if (lua_type(L, index + 1) == LUA_TNUMBER) {
    // The multiplier scales the script's opacity: 0.5 at opacity 255 gives 127.5, cut to 127.
    const double m = lua_tonumber(L, index + 1) * opacity;
    factor = static_cast<int>(std::clamp<int64_t>(ToInteger(m, false), -1, 1 << 24));
  }
  if (DrawingMode(L, GdOverlay) != 2) return 0;
  OverlayDrawGdImage(x, y, image, factor);
  return 0;
}

int GdScreenshot(lua_State* L) {
  const std::string s = OverlayGdScreenshot();
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}

int ParseColour(lua_State* L) {
  const uint32_t v = LuaParseColour(L, 1, 0);
  // Pushes red, green, blue and alpha from the top byte down: "orange" gives 255, 127, 0, 255.
  for (int s = 24; s >= 0; s -= 8) lua_pushinteger(L, (v >> s) & 0xFF);
  return 4;
}

void SetOpacity(lua_State* L, double value) {
  LuaScriptContext* c = ContextOf(L);
  if (!c) return;
  // Negative values become 0, but there is no cap at 255: gui.opacity(2) stores 510, which
  // strengthens translucent colours.
  c->Opacity = static_cast<uint32_t>(std::clamp<int64_t>(ToInteger(std::max(0.0, value), true), 0, 0x7FFFFFFF));
}
int Opacity(lua_State* L) {
  SetOpacity(L, luaL_checknumber(L, 1) * 255.0);
  return 0;
}
int Transparency(lua_State* L) {
  // Runs the other way from opacity, over 0 to 4: 0 gives 255, 4 gives 0, and 2 gives 127.5,
  // rounded to 128.
  SetOpacity(L, (4.0 - luaL_checknumber(L, 1)) * 63.75);
  return 0;
}

int Popup(lua_State* L) { return LuaPopup(L, "ok", "message"); }

// The alternative names share one C function, so its single help text serves them too.
const luaL_Reg kGui[] = {
    {"pixel", Pixel},
    {"line", Line},
    {"box", Box},
    {"text", Text},
    {"getpixel", GetPixel},
    {"gdoverlay", GdOverlay},
    {"gdscreenshot", GdScreenshot},
    {"parsecolor", ParseColour},
    {"opacity", Opacity},
    {"transparency", Transparency},
    {"popup", Popup},
    {"drawpixel", Pixel},
    {"setpixel", Pixel},
    {"writepixel", Pixel},
    {"drawline", Line},
    {"drawbox", Box},
    {"rect", Box},
    {"drawrect", Box},
    {"drawtext", Text},
    {"readpixel", GetPixel},
    {"drawimage", GdOverlay},
    {"image", GdOverlay},
    {nullptr, nullptr},
};

}  // namespace

int LuaPopup(lua_State* L, const char* defaultType, const char* defaultIcon) {
  std::string message = LuaFormatPrint(1, L);
  if (message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0) message.resize(message.size() - 2);
  struct Choice {
    const char* Name;
    int Value;
  };
  static const Choice kTypes[] = {{"ok", kMbOk}, {"yesno", kMbYesNo}, {"yesnocancel", kMbYesNoCancel},
                                  {"okcancel", kMbOkCancel}, {"abortretryignore", 2}};
  static const Choice kIcons[] = {{"message", kMbIconInfo}, {"notice", kMbIconInfo}, {"question", kMbIconQuestion},
                                  {"warning", kMbIconWarning}, {"error", kMbIconError}};
  // Tries the script's argument, then the caller's default, then the first entry. An unknown name
  // therefore gives the default instead of an error.
  auto pick = [&](int index, const Choice* list, size_t n, const char* fallback) {
    const char* s = lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : fallback;
    for (size_t i = 0; i < n; ++i)
      if (SameText(s, list[i].Name)) return list[i];
    for (size_t i = 0; i < n; ++i)
      if (SameText(fallback, list[i].Name)) return list[i];
    return list[0];
  };
  const Choice type = pick(2, kTypes, 5, defaultType);
  const Choice icon = pick(3, kIcons, 5, defaultIcon);
  const char* caption = icon.Value == kMbIconQuestion  ? "Question"
                        : icon.Value == kMbIconWarning ? "Warning"
                        : icon.Value == kMbIconError   ? "Error"
                                                       : "Notice";
  const int answer = HostMessageBox(message, caption, type.Value | icon.Value);
  // Stays "ok" for an answer that the switch does not list.
  const char* result = "ok";
  switch (answer) {
    case kIdYes: result = "yes"; break;
    case kIdNo: result = "no"; break;
    case kIdCancel: result = "cancel"; break;
    case 3: result = "abort"; break;
    case 4: result = "retry"; break;
    case 5: result = "ignore"; break;
    default: break;
  }
  lua_pushstring(L, result);
  return 1;
}

void LuaOpenGuiLibrary(lua_State* L) {
  static bool helpDone = false;
  if (!helpDone) {
    helpDone = true;
    LuaSetHelp(Pixel, "x,y[,color=\"white\"]");
    LuaSetHelp(Line, "x1,y1,x2,y2[,color=\"white\"[,skipfirst=false]]");
    LuaSetHelp(Box, "x1,y1,x2,y2[,fill[,outline]]");
    LuaSetHelp(Text, "x,y,str[,color=\"white\"[,outline=\"black\"]]");
    LuaSetHelp(GetPixel, "x,y");
    LuaSetHelp(GdOverlay, "[x=0,y=0,]gdimage[,alphamul]");
    LuaSetHelp(GdScreenshot, "");
    LuaSetHelp(ParseColour, "color");
    LuaSetHelp(Opacity, "alpha_0_to_1");
    LuaSetHelp(Transparency, "transparency_4_to_0");
    LuaSetHelp(Popup, "message[,type=\"ok\"[,icon=\"message\"]]");
  }
  LuaRegisterShared(L, "gui", kGui);
  // Drops the table that LuaRegisterShared leaves on the stack; the emu library uses that copy to
  // set its second name.
  lua_pop(L, 1);
}
