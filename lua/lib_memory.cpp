// The memory library: console memory by address (the address map of the
// memory tools), byte ranges, the 68000 registers by name and the memory
// hooks.
#include <cctype>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "lua/host.h"
#include "segacd/sub68k.h"
#include "tools/address_map.h"

// Lets Lua scripts read and write console memory, get and set 68000 registers, and hook memory
// accesses. Single reads and writes hand a 32-bit address to RamReadValue and RamWriteValue; the
// range functions first test each byte with ReadableAddress, and the range write can also change
// the ROM image. A register name is split into a CPU prefix and a register, then looked up in the
// main or sub CPU's context. The hook functions strip the CPU name from their arguments before
// LuaRegisterMemHook gets the rest.
void LuaSetHelp(lua_CFunction f, const char* text);
void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg);

namespace {

// Raises a Lua error when the argument is not a number. The cast keeps the low 32 bits, so -1
// becomes 0xFFFFFFFF.
uint32_t Address(lua_State* L, int index) { return static_cast<uint32_t>(luaL_checkinteger(L, index)); }

// Below the ROM's size, or RAM of the map.
bool ReadableAddress(uint32_t a) {
  // The ROM size is compared with the cut address, while RamIsValidAddress gets the address as
  // given. WriteRangeByte makes the same split, and the two should be kept in step.
  uint32_t c = CutConsoleAddress(a);
  return c < RomSize || RamIsValidAddress(a);
}

// size is 1, 2 or 4 bytes. The value comes back unsigned, and the signed variants narrow it to
// their own width before pushing.
uint32_t Read(lua_State* L, int size) { return RamReadValue(Address(L, 1), size); }

int ReadByte(lua_State* L) {
  lua_pushnumber(L, Read(L, 1));
  return 1;
}
int ReadByteSigned(lua_State* L) {
  // The cast makes bit 7 the sign: 0xFF is pushed as -1 and 0x7F as 127.
  lua_pushnumber(L, static_cast<int8_t>(Read(L, 1)));
  return 1;
}
int ReadWord(lua_State* L) {
  lua_pushnumber(L, Read(L, 2));
  return 1;
}
int ReadWordSigned(lua_State* L) {
  lua_pushnumber(L, static_cast<int16_t>(Read(L, 2)));
  return 1;
}
int ReadDword(lua_State* L) {
  // Pushed from an unsigned value, so 0xFFFFFFFF reaches the script as 4294967295, where the
  // signed form gives -1.
  lua_pushnumber(L, Read(L, 4));
  return 1;
}
int ReadDwordSigned(lua_State* L) {
  lua_pushnumber(L, static_cast<int32_t>(Read(L, 4)));
  return 1;
}

// [address, address + length), or [address + length, address) for a
// negative length.
void Range(lua_State* L, int lengthIndex, uint32_t& first, int64_t& count) {
  uint32_t a = Address(L, 1);
  lua_Integer n = luaL_checkinteger(L, lengthIndex);
  if (n < 0) {
    // The addition wraps modulo 2^32 and so subtracts: address 0x100 with length -4 gives first
    // 0xFC and count 4.
    first = a + static_cast<uint32_t>(n);
    count = -static_cast<int64_t>(n);
  } else {
    first = a;
    count = n;
  }
}

int ReadByteRange(lua_State* L) {
  uint32_t first;
  int64_t count;
  Range(L, 2, first, count);
  // luaL_argerror does not return. The limit also keeps the int casts below in range.
  if (count > 0x1000000) luaL_argerror(L, 2, "at most 16777216 bytes");
  lua_createtable(L, static_cast<int>(count), 0);
  for (int64_t k = 0; k < count; ++k) {
    uint32_t a = first + static_cast<uint32_t>(k);
    // An unreadable byte leaves a hole, since slot k + 1 belongs to first + k whatever came
    // before. With a negative length, slot 1 is therefore the lowest address.
    if (!ReadableAddress(a)) continue;
    lua_pushnumber(L, RamReadValue(a, 1));
    lua_rawseti(L, -2, static_cast<int>(k + 1));
  }
  return 1;
}

int Write(lua_State* L, int size) {
  uint32_t a = Address(L, 1);
  // Goes through int64_t so that negative numbers wrap as two's complement: -1 written as a byte
  // is 0xFF.
  uint32_t v = static_cast<uint32_t>(static_cast<int64_t>(luaL_checknumber(L, 2)));
  // Cuts 0x1234 to 0x34 for a byte. Four bytes skip this, since shifting a 32-bit value by 32 is
  // undefined.
  if (size < 4) v &= (1u << (8 * size)) - 1;
  RamWriteValue(a, v, size);
  return 0;
}
int WriteByte(lua_State* L) { return Write(L, 1); }
int WriteWord(lua_State* L) { return Write(L, 2); }
int WriteDword(lua_State* L) { return Write(L, 4); }

// One byte of a range write: RAM through the map, the ROM straight into
// its image (scripts may patch the game).
bool WriteRangeByte(uint32_t a, uint8_t v) {
  // RAM is tried first, so an address that passes both tests goes to RAM.
  if (RamIsValidAddress(a)) return RamWriteValue(a, v, 1);
  uint32_t c = CutConsoleAddress(a);
  if (c < RomSize && c < kRomBufferSize) {
    // The image keeps the two bytes of each 16-bit word swapped, hence the ^ 1: the byte at 0x200
    // is stored at index 0x201.
    RomBuffer[c ^ 1] = v;
    return true;
  }
  return false;
}

// Takes (address, length, table) or (address, table) and returns how many bytes were written. A
// length of 0 counts as no length: the table is still taken from index 3, but written up to its
// first nil.
int WriteByteRange(lua_State* L) {
  int written = 0;
  if (lua_type(L, 2) == LUA_TNUMBER && lua_tointeger(L, 2) != 0) {
    uint32_t first;
    int64_t count;
    Range(L, 2, first, count);
    luaL_checktype(L, 3, LUA_TTABLE);
    if (count > 0x1000000) luaL_argerror(L, 2, "at most 16777216 bytes");
    for (int64_t k = 1; k <= count; ++k) {
      uint32_t a = first + static_cast<uint32_t>(k - 1);
      lua_rawgeti(L, 3, static_cast<int>(k));
      // With a length, nil entries are skipped and leave their byte as it was, so a table from
      // readbyterange can be written back with its holes.
      if (!lua_isnil(L, -1) && ReadableAddress(a)) {
        // An entry that is not a number raises an error here; the bytes before it are already
        // written.
        uint8_t v = static_cast<uint8_t>(static_cast<int64_t>(luaL_checknumber(L, -1)) & 0xFF);
        if (WriteRangeByte(a, v)) ++written;
      }
      lua_pop(L, 1);
    }
  } else {
    const int t = lua_type(L, 2) == LUA_TNUMBER ? 3 : 2;
    uint32_t a = Address(L, 1);
    luaL_checktype(L, t, LUA_TTABLE);
    // Without a length, the end is the first nil or the point where the cut address passes
    // 0xFFFFFF.
    for (int k = 1; CutConsoleAddress(a) <= 0xFFFFFF; ++k, ++a) {
      lua_rawgeti(L, t, k);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      if (ReadableAddress(a)) {
        uint8_t v = static_cast<uint8_t>(static_cast<int64_t>(luaL_checknumber(L, -1)) & 0xFF);
        if (WriteRangeByte(a, v)) ++written;
      }
      lua_pop(L, 1);
    }
  }
  lua_pushinteger(L, written);
  return 1;
}

int IsValid(lua_State* L) {
  lua_pushboolean(L, ReadableAddress(static_cast<uint32_t>(luaL_checknumber(L, 1))));
  return 1;
}

// ---- Registers ---------------------------------------------------------------------

struct Register {
  const char* Name;
  int Index;  // 0-7 A, 8-15 D, 16 PC, 17 SR
};
const Register kRegisters[] = {{"a0", 0},  {"a1", 1},  {"a2", 2},  {"a3", 3},  {"a4", 4},  {"a5", 5},
                               {"a6", 6},  {"a7", 7},  {"d0", 8},  {"d1", 9},  {"d2", 10}, {"d3", 11},
                               {"d4", 12}, {"d5", 13}, {"d6", 14}, {"d7", 15}, {"pc", 16}, {"sr", 17}};
struct Prefix {
  const char* Text;
  bool Sub;
};
// Tried in order. The empty prefix matches every name and so must stay last; placed first, it
// would take "sub.d0" whole and find no register.
const Prefix kPrefixes[] = {{"m68k.", false}, {"main.", false}, {"s68k.", true}, {"sub.", true}, {"", false}};

bool SameText(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The register a name means; false for an unknown name.
bool FindRegister(const std::string& name, bool& sub, int& index) {
  for (const Prefix& p : kPrefixes) {
    size_t n = std::strlen(p.Text);
    if (name.size() < n || !SameText(name.substr(0, n), p.Text)) continue;
    std::string rest = name.substr(n);
    for (const Register& r : kRegisters) {
      if (SameText(rest, r.Name)) {
        // "SUB.D0" sets sub to true and index to 8. On failure neither output is set, so callers
        // must not read them.
        sub = p.Sub;
        index = r.Index;
        return true;
      }
    }
    // The first matching prefix decides: an unknown rest ends the search without trying the
    // others.
    return false;
  }
  return false;
}

// Points into c, so the result lives only as long as c. Callers must handle SR, index 17,
// themselves, because everything from 16 up ends at the PC.
uint32_t* Field(M68kContext& c, int index) {
  if (index < 8) return &c.A[index];
  if (index < 16) return &c.D[index - 8];
  return &c.Pc;
}

int GetRegister(lua_State* L) {
  bool sub;
  int index;
  if (!FindRegister(luaL_checkstring(L, 1), sub, index)) {
    lua_pushnil(L);
    return 1;
  }
  M68kContext c{};
  if (sub) c = Sub68kContext();
  else M68kGetState(&c);
  // SR is pushed as it is, the 32-bit registers as signed numbers: 0xFFFF0000 reads as -65536.
  if (index == 17) lua_pushnumber(L, c.Sr);
  else lua_pushnumber(L, static_cast<int32_t>(*Field(c, index)));
  return 1;
}

int SetRegister(lua_State* L) {
  bool sub;
  int index;
  std::string name = luaL_checkstring(L, 1);
  uint32_t v = static_cast<uint32_t>(static_cast<int64_t>(luaL_checknumber(L, 2)));
  // An unknown name is ignored without an error, where getregister returns nil.
  if (!FindRegister(name, sub, index)) return 0;
  if (sub) {
    // A reference, so the sub CPU's context is changed in place.
    M68kContext& c = Sub68kContext();
    if (index == 17) c.Sr = static_cast<uint16_t>(v);
    else *Field(c, index) = v;
    return 0;
  }
  M68kContext c{};
  // The whole state is fetched, one register changed and the state put back; without the fetch the
  // other registers would be set from zeros.
  M68kGetState(&c);
  if (index == 17) c.Sr = static_cast<uint16_t>(v);
  else *Field(c, index) = v;
  M68kSetState(&c);
  return 0;
}

// ---- Hooks ---------------------------------------------------------------------------

// The CPU named by argument 2 or 3 (which is then removed): 0 main, 1 sub,
// 2 Z80.
int TakeCpu(lua_State* L) {
  // A numeric string such as "4" counts as a size, not as a CPU name.
  int at = lua_type(L, 2) == LUA_TSTRING && !lua_isnumber(L, 2) ? 2
           : lua_type(L, 3) == LUA_TSTRING && !lua_isnumber(L, 3) ? 3
                                                                    : 0;
  if (at == 0) return 0;
  // Copied before the removal, since Lua may collect the string once it is off the stack.
  std::string name = lua_tostring(L, at);
  // (0xFF0000, 2, "sub", f) becomes (0xFF0000, 2, f), the same layout as a call without a CPU
  // name.
  lua_remove(L, at);
  if (SameText(name, "sub") || SameText(name, "s68k")) return 1;
  if (SameText(name, "z80")) return 2;
  return 0;
}

int RegisterWrite(lua_State* L) {
  // Indexed by TakeCpu's result, so the order must stay main, sub, Z80. TakeCpu runs while the
  // arguments are evaluated, so the CPU name is gone before LuaRegisterMemHook looks at the stack.
  static const int kKinds[3] = {MEMHOOK_WRITE, MEMHOOK_WRITE_SUB, MEMHOOK_WRITE_Z80};
  return LuaRegisterMemHook(L, kKinds[TakeCpu(L)], 1);
}
int RegisterRead(lua_State* L) {
  static const int kKinds[3] = {MEMHOOK_READ, MEMHOOK_READ_SUB, MEMHOOK_READ_Z80};
  return LuaRegisterMemHook(L, kKinds[TakeCpu(L)], 1);
}
int RegisterExec(lua_State* L) {
  static const int kKinds[3] = {MEMHOOK_EXEC, MEMHOOK_EXEC_SUB, MEMHOOK_EXEC_Z80};
  // The default size is 2 here and 1 for reads and writes; 68000 instructions are made of 2-byte
  // words.
  return LuaRegisterMemHook(L, kKinds[TakeCpu(L)], 2);
}

// In these names short equals word and long equals dword. Reads that do not say signed are
// unsigned, and plain register hooks writes.
const luaL_Reg kMemory[] = {
    {"readbyte", ReadByte},
    {"readbytesigned", ReadByteSigned},
    {"readword", ReadWord},
    {"readwordsigned", ReadWordSigned},
    {"readdword", ReadDword},
    {"readdwordsigned", ReadDwordSigned},
    {"readbyterange", ReadByteRange},
    {"writebyte", WriteByte},
    {"writeword", WriteWord},
    {"writedword", WriteDword},
    {"writebyterange", WriteByteRange},
    {"isvalid", IsValid},
    {"getregister", GetRegister},
    {"setregister", SetRegister},
    {"readbyteunsigned", ReadByte},
    {"readwordunsigned", ReadWord},
    {"readshort", ReadWord},
    {"readshortunsigned", ReadWord},
    {"readdwordunsigned", ReadDword},
    {"readlong", ReadDword},
    {"readlongunsigned", ReadDword},
    {"readshortsigned", ReadWordSigned},
    {"readlongsigned", ReadDwordSigned},
    {"writeshort", WriteWord},
    {"writelong", WriteDword},
    {"registerwrite", RegisterWrite},
    {"registerread", RegisterRead},
    {"registerexec", RegisterExec},
    {"register", RegisterWrite},
    {"registerrun", RegisterExec},
    {"registerexecute", RegisterExec},
    {nullptr, nullptr},
};

}  // namespace

void LuaOpenMemoryLibrary(lua_State* L) {
  static bool helpDone = false;
  if (!helpDone) {
    helpDone = true;
    for (lua_CFunction f : {ReadByte, ReadByteSigned, ReadWord, ReadWordSigned, ReadDword, ReadDwordSigned, IsValid})
      LuaSetHelp(f, "address");
    LuaSetHelp(ReadByteRange, "address,length");
    for (lua_CFunction f : {WriteByte, WriteWord, WriteDword}) LuaSetHelp(f, "address,value");
    LuaSetHelp(WriteByteRange, "address,[length,]data");
    LuaSetHelp(GetRegister, "cpu_dot_registername_string");
    LuaSetHelp(SetRegister, "cpu_dot_registername_string,value");
    LuaSetHelp(RegisterWrite, "address,[size=1,][cpuname=\"main\",]func");
    LuaSetHelp(RegisterRead, "address,[size=1,][cpuname=\"main\",]func");
    LuaSetHelp(RegisterExec, "address,[size=2,][cpuname=\"main\",]func");
  }
  LuaRegisterShared(L, "memory", kMemory);
  lua_pop(L, 1);
}
