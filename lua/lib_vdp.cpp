// The sound, vdp, tile and palette libraries: the YM2612's channel and
// operator settings, silencing the sound output, and 8x8 patterns and
// palette lines copied between the VDP's memories and 32-byte objects.
#include <cmath>
#include <cstring>

#include "host/sound_output.h"
#include "lua/host.h"
#include "sound/ym2612.h"
#include "tools/vdp_access.h"
#include "video/vdp/vdp.h"

// Gives Lua scripts access to tiles, palettes, the VDP's memories and the sound chip's registers.
// Tiles and palettes travel as 32-byte userdata: the read functions copy a cell or palette line
// into a new block, the pixel and colour functions edit that block, and the write functions hand
// it to the VDP. An edit therefore changes nothing in the VDP until the block is written back.
// Tile and palette functions answer a bad argument with -1, while a VDP address that is not a
// number raises a Lua error. LuaOpenChipLibraries puts the four tables into a state.
void LuaSetHelp(lua_CFunction f, const char* text);
void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg);

namespace {

constexpr size_t kObjectSize = 32;

// A 32-byte userdata (tiles and palettes are plain blocks), or null.
uint8_t* Block(lua_State* L, int index) {
  // Type and size are the whole test, so a tile and a palette pass for each other. Light userdata
  // has a type of its own and is refused.
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < kObjectSize) return nullptr;
  return static_cast<uint8_t*>(lua_touserdata(L, index));
}

// The block belongs to Lua and is left on top of the stack, which is what keeps it from being
// collected while the caller fills it.
uint8_t* NewBlock(lua_State* L, uint8_t fill) {
  auto* p = static_cast<uint8_t*>(lua_newuserdata(L, kObjectSize));
  std::memset(p, fill, kObjectSize);
  return p;
}

// An integer argument in [lo, hi], or false.
bool IntArg(lua_State* L, int index, int lo, int hi, int& out) {
  // Numeric strings are refused here, because lua_type looks at the real type and converts
  // nothing.
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  const double v = lua_tonumber(L, index);
  // The upper test is against hi + 1 because the value is floored afterwards: with 1 to 8, 8.9
  // becomes 8, while 9 and 0.5 are refused. On failure out keeps its old value.
  if (std::isnan(v) || v < lo || v >= hi + 1.0) return false;
  out = static_cast<int>(std::floor(v));
  return true;
}

// Reports a bad argument as the return value -1, so the script carries on instead of stopping with
// an error.
int Fail(lua_State* L) {
  lua_pushinteger(L, -1);
  return 1;
}

// ---- tile ----

int TileNew(lua_State* L) {
  NewBlock(L, 0);
  return 1;
}

int TileGetPixel(lua_State* L) {
  uint8_t* t = Block(L, 1);
  int x, y;
  if (!t || !IntArg(L, 2, 1, 8, x) || !IntArg(L, 3, 1, 8, y)) return Fail(L);
  // A row takes four bytes and a byte holds two pixels, the left one in the high nibble. Pixel
  // x=3, y=2 is in byte 4*1 + 1 = 5, and since x counts from 1, an odd x is the left pixel.
  const uint8_t b = t[4 * (y - 1) + (x - 1) / 2];
  lua_pushinteger(L, (x & 1) ? b >> 4 : b & 0xF);
  return 1;
}

int TileSetPixel(lua_State* L) {
  uint8_t* t = Block(L, 1);
  int x, y, colour = 0;
  if (!t || !IntArg(L, 2, 1, 8, x) || !IntArg(L, 3, 1, 8, y)) return Fail(L);
  // A missing colour is an error, but an explicit nil is accepted and writes colour 0.
  if (lua_isnone(L, 4)) return Fail(L);
  if (!lua_isnil(L, 4) && !IntArg(L, 4, 0, 15, colour)) return Fail(L);
  uint8_t& b = t[4 * (y - 1) + (x - 1) / 2];
  // The neighbouring pixel's nibble is kept: colour 5 at an odd x turns 0x12 into 0x52.
  b = (x & 1) ? static_cast<uint8_t>((b & 0x0F) | colour << 4) : static_cast<uint8_t>((b & 0xF0) | colour);
  lua_pushinteger(L, 0);
  return 1;
}

int TileRawData(lua_State* L) {
  uint8_t* t = Block(L, 1);
  if (!t) return Fail(L);
  lua_createtable(L, kObjectSize, 0);
  for (size_t i = 0; i < kObjectSize; ++i) {
    lua_pushinteger(L, t[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}

// ---- palette ----

uint16_t* Entries(lua_State* L, int index) { return reinterpret_cast<uint16_t*>(Block(L, index)); }

int PaletteNew(lua_State* L) {
  NewBlock(L, 0xFF);
  return 1;
}

int PaletteGetColour(lua_State* L) {
  uint16_t* p = Entries(L, 1);
  int i;
  if (!p || !IntArg(L, 2, 1, 16, i)) return Fail(L);
  uint16_t c;
  std::memcpy(&c, p + i - 1, 2);
  // An unset entry reads as nil, which tells it apart from black, returned as a table of zeros.
  if (c == kPaletteEntryUnset) {
    lua_pushnil(L);
    return 1;
  }
  lua_createtable(L, 0, 4);
  // Each component has three bits, at bits 1, 5 and 9, and comes out in the top three bits of a
  // byte. Entry 0x0248 gives R 128, G 64, B 32; the brightest component is 224, not 255.
  lua_pushinteger(L, (c & 0xE) << 4);
  lua_setfield(L, -2, "R");
  lua_pushinteger(L, c & 0xE0);
  lua_setfield(L, -2, "G");
  lua_pushinteger(L, (c >> 4) & 0xE0);
  lua_setfield(L, -2, "B");
  lua_pushinteger(L, 255);
  lua_setfield(L, -2, "A");
  return 1;
}

int PaletteSetColour(lua_State* L) {
  uint16_t* p = Entries(L, 1);
  int i;
  if (!p || !IntArg(L, 2, 1, 16, i)) return Fail(L);
  uint16_t c = kPaletteEntryUnset;
  if (!lua_isnoneornil(L, 3)) {
    const uint32_t v = LuaParseColour(L, 3, 0);
    // A colour with zero alpha marks the entry as unset, just as nil or a missing argument does.
    if ((v & 0xFF) != 0) {
      const uint32_t r = v >> 24, g = (v >> 16) & 0xFF, b = (v >> 8) & 0xFF;
      // The low five bits of each component are dropped: 0xFF8020FF becomes 0x00E | 0x080 | 0x200
      // = 0x28E.
      c = static_cast<uint16_t>((r >> 5) << 1 | (g >> 5) << 5 | (b >> 5) << 9);
    }
  }
  std::memcpy(p + i - 1, &c, 2);
  lua_pushinteger(L, 0);
  return 1;
}

int PaletteRawData(lua_State* L) {
  uint16_t* p = Entries(L, 1);
  if (!p) return Fail(L);
  lua_createtable(L, kObjectSize, 0);
  for (int i = 0; i < 16; ++i) {
    uint16_t c;
    std::memcpy(&c, p + i, 2);
    // Splitting by shifts puts the high byte first whatever the host's byte order.
    const uint8_t bytes[2] = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    for (int k = 0; k < 2; ++k) {
      // A byte of 255 leaves a hole, and the other bytes keep their positions: entry 2 always maps
      // to keys 3 and 4. The table's length operator is therefore unreliable here.
      if (bytes[k] == 255) continue;
      lua_pushinteger(L, bytes[k]);
      lua_rawseti(L, -2, 2 * i + k + 1);
    }
  }
  return 1;
}

// ---- vdp ----

uint32_t Address16(lua_State* L, int index) {
  const double v = luaL_checknumber(L, index);
  if (std::isnan(v) || std::isinf(v)) return 0;
  // Reducing by fmod first keeps the value small enough for the cast. Addresses wrap at 64K: 65568
  // becomes 32 and -32 becomes 0xFFE0.
  return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(v), 65536.0))) & 0xFFFF;
}

int ReadCell(lua_State* L) {
  uint32_t address = Address16(L, 1);
  int count = 1;
  if (!lua_isnoneornil(L, 2)) {
    const double v = luaL_checknumber(L, 2);
    // The clamp comes before the cast, which would be undefined for a huge double. 2048 cells of
    // 32 bytes cover the 64K address range exactly once.
    count = std::isnan(v) ? 0 : static_cast<int>(std::fmax(-2048.0, std::fmin(2048.0, std::trunc(v))));
  }
  if (count < 0) {
    // A negative count reads the cells that end just before the address: 0x100 with -2 starts at
    // 0xC0 and reads 0xC0 and 0xE0.
    address = (address - 32u * static_cast<uint32_t>(-count)) & 0xFFFF;
    count = -count;
  }
  lua_createtable(L, count, 0);
  int n = 0;
  for (; n < count; ++n) {
    uint8_t cell[32];
    // The cell is read into a local first, so a refused address ends the loop without creating a
    // userdata.
    if (!VdpReadCell((address + 32u * n) & 0xFFFF, cell)) break;
    std::memcpy(NewBlock(L, 0), cell, 32);
    lua_rawseti(L, -2, n + 1);
  }
  lua_pushinteger(L, n);
  // Moves the count below the table, so the script receives the count first.
  lua_insert(L, -2);
  return 2;
}

int WriteCell(lua_State* L) {
  const uint32_t address = Address16(L, 1);
  if (uint8_t* t = Block(L, 2)) {
    lua_pushinteger(L, VdpWriteCell(address, t) ? 1 : 0);
    return 1;
  }
  if (!lua_istable(L, 2)) return 0;
  int tried = 0;
  for (int i = 1;; ++i) {
    lua_rawgeti(L, 2, i);
    uint8_t* t = Block(L, -1);
    lua_pop(L, 1);
    // The list ends at its first element that is not a block, nil included. The popped pointer
    // stays valid because the table still holds the userdata.
    if (!t) break;
    // Counted before the write, so a refused cell is included: if the third is refused, the result
    // is 3.
    ++tried;
    if (!VdpWriteCell((address + 32u * (i - 1)) & 0xFFFF, t)) break;
  }
  lua_pushinteger(L, tried);
  return 1;
}

int ReadPalette(lua_State* L) {
  int line = 1, count = 4;
  if (lua_type(L, 1) == LUA_TNUMBER) line = static_cast<int>(std::fmax(-16, std::fmin(16, lua_tonumber(L, 1))));
  if (lua_type(L, 2) == LUA_TNUMBER) count = static_cast<int>(std::fmax(-16, std::fmin(16, lua_tonumber(L, 2))));
  int first = line;
  if (count < 0) first = line + count + 1, count = -count;
  lua_createtable(L, count, 0);
  int n = 0;
  for (int l = first; l < first + count; ++l) {
    if (l < 1 || l > 4) continue;
    uint16_t* p = reinterpret_cast<uint16_t*>(NewBlock(L, 0));
    std::memcpy(p, CramVsram.Cram + 16 * (l - 1), 32);
    lua_rawseti(L, -2, ++n);
  }
  lua_pushinteger(L, n);
  lua_insert(L, -2);
  return 2;
}

bool WriteLine(const uint8_t* block, int line) {
  // Scripts count lines from 1 and VdpWritePaletteLine from 0. The false for a line past 4 also
  // ends a list write in WritePalette.
  if (line < 1 || line > 4) return false;
  uint16_t words[16];
  std::memcpy(words, block, 32);
  return VdpWritePaletteLine(words, line - 1);
}

int WritePalette(lua_State* L) {
  int line = 1, index = 1;
  if (lua_type(L, 1) == LUA_TNUMBER) {
    const double v = lua_tonumber(L, 1);
    line = std::isnan(v) ? 0 : static_cast<int>(std::fmax(-100, std::fmin(100, v)));
    index = 2;
  }
  if (uint8_t* p = Block(L, index)) {
    lua_pushinteger(L, WriteLine(p, line) ? 1 : 0);
    return 1;
  }
  if (!lua_istable(L, index)) return 0;
  int tried = 0;
  for (int i = 1;; ++i) {
    lua_rawgeti(L, index, i);
    uint8_t* p = Block(L, -1);
    lua_pop(L, 1);
    if (!p) break;
    ++tried;
    if (!WriteLine(p, line + i - 1)) break;
  }
  lua_pushinteger(L, tried);
  return 1;
}

// ---- sound ----

int Reg(int part, int r) { return Ym2612Regs[part][r] < 0 ? 0 : Ym2612Regs[part][r] & 0xFF; }

// Expects the target table on top of the stack and leaves it there, so calls can follow one
// another.
void SetNumber(lua_State* L, const char* name, int value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, name);
}

int SoundGet(lua_State* L) {
  lua_newtable(L);
  lua_newtable(L);  // ym2612
  lua_createtable(L, 6, 0);
  for (int ch = 0; ch < 6; ++ch) {
    // Channels are split into two register parts of three: channel index 4 is part 1, offset 1.
    const int part = ch / 3, o = ch % 3;
    lua_newtable(L);
    const int b0 = Reg(part, 0xB0 + o), b4 = Reg(part, 0xB4 + o);
    SetNumber(L, "AL", b0 & 7);
    // The three register bits are turned round, so 0 is reported as 9 and 7 as 2.
    SetNumber(L, "FB", 9 - ((b0 >> 3) & 7));
    SetNumber(L, "AMS", (b4 >> 4) & 3);
    SetNumber(L, "PMS", b4 & 7);
    lua_createtable(L, 4, 0);
    for (int k = 0; k < 4; ++k) {
      // An operator's registers lie four apart: channel offset 1 with k = 2 uses offset 9. Slots
      // therefore appear in register order.
      const int off = o + 4 * k;
      lua_newtable(L);
      const int dtml = Reg(part, 0x30 + off), tl = Reg(part, 0x40 + off), ksar = Reg(part, 0x50 + off);
      const int amdr = Reg(part, 0x60 + off), sr = Reg(part, 0x70 + off), slrr = Reg(part, 0x80 + off);
      SetNumber(L, "AR", ksar & 0x1F);
      SetNumber(L, "DR", amdr & 0x1F);
      SetNumber(L, "SR", sr & 0x1F);
      SetNumber(L, "RR", slrr & 0xF);
      SetNumber(L, "SL", slrr >> 4);
      SetNumber(L, "TL", tl & 0x7F);
      SetNumber(L, "KS", ksar >> 6);
      SetNumber(L, "ML", dtml & 0xF);
      SetNumber(L, "DT", (dtml >> 4) & 7);
      SetNumber(L, "AME", (amdr >> 7) & 1);
      lua_rawseti(L, -2, k + 1);
    }
    lua_setfield(L, -2, "slot");
    lua_rawseti(L, -2, ch + 1);
  }
  lua_setfield(L, -2, "channel");
  lua_setfield(L, -2, "ym2612");
  return 1;
}

int SoundClear(lua_State*) {
  SoundClearBuffer();
  return 0;
}

const luaL_Reg kTile[] = {{"new", TileNew},           {"getpixel", TileGetPixel}, {"setpixel", TileSetPixel},
                          {"rawdata", TileRawData},   {"create", TileNew},        {"readpixel", TileGetPixel},
                          {"writepixel", TileSetPixel}, {nullptr, nullptr}};
const luaL_Reg kPalette[] = {{"new", PaletteNew},          {"getcolor", PaletteGetColour},
                             {"setcolor", PaletteSetColour}, {"rawdata", PaletteRawData},
                             {"create", PaletteNew},       {"readcolor", PaletteGetColour},
                             {"writecolor", PaletteSetColour}, {nullptr, nullptr}};
const luaL_Reg kVdpLib[] = {{"readcell", ReadCell},
                            {"writecell", WriteCell},
                            {"readpalette", ReadPalette},
                            {"writepalette", WritePalette},
                            {nullptr, nullptr}};
const luaL_Reg kSound[] = {{"get", SoundGet}, {"clear", SoundClear}, {nullptr, nullptr}};

}  // namespace

void LuaOpenChipLibraries(lua_State* L) {
  // Help texts are keyed by function pointer, not by state, so setting them once serves later
  // states too.
  static bool helpDone = false;
  if (!helpDone) {
    helpDone = true;
    LuaSetHelp(TileNew, "");
    LuaSetHelp(TileGetPixel, "tile,x,y");
    LuaSetHelp(TileSetPixel, "tile,x,y,color");
    LuaSetHelp(TileRawData, "tile");
    LuaSetHelp(PaletteNew, "");
    LuaSetHelp(PaletteGetColour, "palette,index");
    LuaSetHelp(PaletteSetColour, "palette,index,color");
    LuaSetHelp(PaletteRawData, "palette");
    LuaSetHelp(ReadCell, "address[,count]");
    LuaSetHelp(WriteCell, "address,celldata");
    LuaSetHelp(ReadPalette, "[line][,numlines]");
    LuaSetHelp(WritePalette, "[line,]paldata");
    LuaSetHelp(SoundGet, "");
    LuaSetHelp(SoundClear, "");
  }
  LuaRegisterShared(L, "tile", kTile);
  // LuaRegisterShared leaves the library table on the stack, hence the pop after each call.
  lua_pop(L, 1);
  LuaRegisterShared(L, "palette", kPalette);
  lua_pop(L, 1);
  LuaRegisterShared(L, "vdp", kVdpLib);
  lua_pop(L, 1);
  LuaRegisterShared(L, "sound", kSound);
  lua_pop(L, 1);
}
