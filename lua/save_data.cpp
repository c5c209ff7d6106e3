// The values that scripts keep with save states and across runs: their byte
// encoding, chunk lists and the ".luasav" files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "lua/host.h"
#include "rerecord/files.h"

namespace {

// Every encoded value starts with one of these codes, and numbers follow low byte first. The codes
// for nil, boolean, double and string equal Lua's own type numbers. kTable is a base: its low four
// bits hold two count widths, so tables use 0x40 to 0x4F.
constexpr uint8_t kNil = 0x00, kBool = 0x01, kDouble = 0x03, kString = 0x04, kU8 = 0x21, kU16 = 0x1F,
                  kS16 = 0x20, kS32 = 0x1E, kNilRun = 0x22, kTable = 0x40;
// Tables nested deeper than this decode as nil: a crafted file cannot
// exhaust the stack.
constexpr int kMaxDepth = 200;
constexpr int kStackLimit = 7996;

// The tables being encoded now (a table met again is a cycle).
std::vector<const void*> encoding;

// Writes the low bytes of v, lowest first: Put(out, 0x1234, 2) appends 34 12. Zero bytes append
// nothing, which is how a zero count is left out.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A two-bit code for how a table count is stored: absent, one, two or four bytes. 300 gives code 2
// and two bytes; 70000 gives code 3, which WidthBytes turns into four.
int CountWidth(uint64_t n) { return n == 0 ? 0 : n < 256 ? 1 : n < 65536 ? 2 : 3; }
int WidthBytes(int w) { return w == 3 ? 4 : w; }

// The format must take exactly one string. The message goes to the current script's console, or to
// stderr when no script context can print.
void Complain(const char* format, const char* type) {
  LuaScriptContext* c = LuaCurrentContext();
  char text[256];
  std::snprintf(text, sizeof text, format, type);
  std::string s = text;
  if (c && c->Print) {
    c->Print(c->L ? LuaIdOf(c->L) : 0, s + "\r\n");
  } else {
    std::fprintf(stderr, "%s\n", s.c_str());
  }
}

// A number that is a whole 32-bit integer, tested without converting
// values that do not fit (NaN, infinities, out of range).
bool WholeInt32(double d, int32_t& out) {
  if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return false;
  int32_t i = static_cast<int32_t>(d);
  // A fraction fails here: 2.5 becomes 2, which differs from 2.5. Negative zero passes and is
  // stored as plain 0.
  if (static_cast<double>(i) != d) return false;
  out = i;
  return true;
}

// Writes the type byte, the two counts, the values 1 to n and then the remaining key and value
// pairs. {5, 6, x = true} becomes 45 02 01, 21 05, 21 06, 04 78 00, 01 01. The index must be
// absolute, because the pushes below would shift a relative one.
void EncodeTable(lua_State* L, int index, std::vector<uint8_t>& out) {
  const void* p = lua_topointer(L, index);
  bool cycle = false;
  for (const void* q : encoding)
    if (q == p) cycle = true;
  // A table inside itself, or one met with the stack nearly full, is written with both counts
  // absent and so decodes as an empty table. This is what ends the recursion.
  if (cycle || lua_gettop(L) > kStackLimit || !lua_checkstack(L, 8)) {
    out.push_back(kTable);
    return;
  }
  encoding.push_back(p);
  // Takes the table off the list on return, so a table referenced twice without a cycle is written
  // in full both times.
  struct Pop {
    ~Pop() { encoding.pop_back(); }
  } pop;
  const size_t n = lua_objlen(L, index);
  // The pairs after key n (all pairs when n is 0), counted first.
  uint64_t pairs = 0;
  // lua_next continues after the key it is given. The writing pass below must start from the same
  // key, or the pairs written would not match this count.
  if (n == 0) lua_pushnil(L);
  else lua_pushinteger(L, static_cast<lua_Integer>(n));
  while (lua_next(L, index)) {
    ++pairs;
    lua_pop(L, 1);
  }
  const int aw = CountWidth(n), hw = CountWidth(pairs);
  out.push_back(static_cast<uint8_t>(kTable | aw | (hw << 2)));
  Put(out, n, WidthBytes(aw));
  Put(out, pairs, WidthBytes(hw));
  for (size_t i = 1; i <= n;) {
    lua_rawgeti(L, index, static_cast<int>(i));
    if (!lua_isnil(L, -1)) {
      LuaEncodeValue(L, -1, out);
      lua_pop(L, 1);
      ++i;
      continue;
    }
    lua_pop(L, 1);
    size_t run = 0;
    while (i + run <= n) {
      lua_rawgeti(L, index, static_cast<int>(i + run));
      bool nil = lua_isnil(L, -1);
      lua_pop(L, 1);
      if (!nil) break;
      ++run;
    }
    // Up to five nils cost a byte each. A longer run costs five bytes whatever its length: the
    // code and a four-byte count.
    if (run <= 5) {
      out.insert(out.end(), run, kNil);
    } else {
      out.push_back(kNilRun);
      Put(out, run, 4);
    }
    i += run;
  }
  if (n == 0) lua_pushnil(L);
  else lua_pushinteger(L, static_cast<lua_Integer>(n));
  while (lua_next(L, index)) {
    // The key stays on the stack for the next lua_next, so encoding must not convert it in place.
    // LuaEncodeValue calls lua_tolstring only on real strings, which leaves numeric keys as
    // numbers.
    LuaEncodeValue(L, -2, out);
    LuaEncodeValue(L, -1, out);
    lua_pop(L, 1);
  }
}

// Reads from a chunk without ever passing its end.
struct Reader {
  const uint8_t* p;
  size_t left;
  // Zero bytes succeed with v = 0, which serves absent table counts. When too little is left the
  // reader is emptied, so the loops that test left stop as well.
  bool Take(uint64_t& v, int bytes) {
    if (left < static_cast<size_t>(bytes)) {
      left = 0;
      return false;
    }
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    p += bytes;
    left -= static_cast<size_t>(bytes);
    return true;
  }
};

void DecodeValue(lua_State* L, Reader& r, int depth);

// Leaves exactly one value on the stack: nil when the counts cannot be read or the nesting is too
// deep, else the table, partly filled if the data ends early.
void DecodeTable(lua_State* L, Reader& r, int type, int depth) {
  uint64_t n = 0, pairs = 0;
  if (!r.Take(n, WidthBytes(type & 3)) || !r.Take(pairs, WidthBytes((type >> 2) & 3))) {
    lua_pushnil(L);
    return;
  }
  if (depth >= kMaxDepth || !lua_checkstack(L, 8)) {
    // Too deep to be a real script's data: the rest is skipped.
    r.left = 0;
    lua_pushnil(L);
    return;
  }
  // Sized by what the remaining bytes can hold (at least a byte a value),
  // not by the counts the file claims.
  const uint64_t cap = r.left;
  // These are only size hints. A claimed count of four billion with 10 bytes left reserves 10
  // array slots; as a pair count it reserves 5.
  lua_createtable(L, static_cast<int>(std::min<uint64_t>(n, std::min<uint64_t>(cap, 1 << 20))),
                  static_cast<int>(std::min<uint64_t>(pairs, std::min<uint64_t>(cap / 2, 1 << 20))));
  const int t = lua_gettop(L);
  uint64_t i = 1;
  while (i <= n && r.left > 0) {
    if (r.p[0] == kNilRun) {
      ++r.p;
      --r.left;
      uint64_t run = 0;
      if (!r.Take(run, 4)) break;
      // The skipped indices are simply never set, which is the same as nil in Lua.
      i += run;
      continue;
    }
    DecodeValue(L, r, depth + 1);
    // lua_rawseti takes an int index. A value beyond that range is still decoded, to consume its
    // bytes, and then dropped.
    if (i <= 0x7FFFFFFF) lua_rawseti(L, t, static_cast<int>(i));
    else lua_pop(L, 1);
    ++i;
  }
  for (uint64_t k = 0; k < pairs && r.left > 0; ++k) {
    DecodeValue(L, r, depth + 1);
    DecodeValue(L, r, depth + 1);
    // lua_rawset raises a Lua error for a nil or NaN key, so such a pair is dropped after both its
    // halves have been read.
    if (lua_isnil(L, -2) || (lua_isnumber(L, -2) && std::isnan(lua_tonumber(L, -2)))) {
      lua_pop(L, 2);  // not a key a table can hold
      continue;
    }
    lua_rawset(L, t);
  }
}

// Pushes exactly one value whatever the input, nil standing for anything unreadable. DecodeTable
// and LuaDecodeValues rely on this to keep the stack balanced.
void DecodeValue(lua_State* L, Reader& r, int depth) {
  uint64_t type = 0, v = 0;
  if (!r.Take(type, 1)) {
    lua_pushnil(L);
    return;
  }
  switch (type) {
    case kNil: lua_pushnil(L); return;
    case kBool:
      if (r.Take(v, 1)) lua_pushboolean(L, v != 0);
      else lua_pushnil(L);
      return;
    case kDouble: {
      if (!r.Take(v, 8)) {
        lua_pushnil(L);
        return;
      }
      double d;
      std::memcpy(&d, &v, 8);
      lua_pushnumber(L, d);
      return;
    }
    case kString: {
      const void* z = std::memchr(r.p, 0, r.left);
      if (!z) {
        r.left = 0;
        lua_pushnil(L);
        return;
      }
      // The length excludes the zero byte, which is then skipped with the text.
      size_t len = static_cast<size_t>(static_cast<const uint8_t*>(z) - r.p);
      lua_pushlstring(L, reinterpret_cast<const char*>(r.p), len);
      r.p += len + 1;
      r.left -= len + 1;
      return;
    }
    case kU8:
      if (r.Take(v, 1)) lua_pushnumber(L, static_cast<double>(v));
      else lua_pushnil(L);
      return;
    case kU16:
      if (r.Take(v, 2)) lua_pushnumber(L, static_cast<double>(v));
      else lua_pushnil(L);
      return;
    case kS16:
      // The cast restores the sign: FF FF is read as 65535 and becomes -1.
      if (r.Take(v, 2)) lua_pushnumber(L, static_cast<int16_t>(v));
      else lua_pushnil(L);
      return;
    case kS32:
      if (r.Take(v, 4)) lua_pushnumber(L, static_cast<int32_t>(static_cast<uint32_t>(v)));
      else lua_pushnil(L);
      return;
    default: break;
  }
  if (type >= kTable && type <= (kTable | 0x0F)) {
    DecodeTable(L, r, static_cast<int>(type), depth);
    return;
  }
  // These are the Lua type numbers that LuaEncodeValue writes for values it cannot store, so the
  // message can name the type.
  if (type == 2 || (type >= 6 && type <= 10)) {
    static const char* const kNames[11] = {"", "", "userdata", "", "", "", "function", "userdata", "thread",
                                           "proto", "upval"};
    Complain(
        "values of type \"%s\" are not allowed to be loaded into registered load functions. The save "
        "state's Lua save data file might be corrupted.",
        kNames[type]);
  } else {
    Complain("The save state's Lua save data file seems to be corrupted.%s", "");
  }
  // Nothing valid can follow an unknown code.
  r.left = 0;
  lua_pushnil(L);
}

}  // namespace

void LuaEncodeValue(lua_State* L, int index, std::vector<uint8_t>& out) {
  // Made absolute because EncodeTable pushes onto the stack: with five values, -1 becomes 5.
  // Pseudo-indices stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TNIL: out.push_back(kNil); return;
    case LUA_TBOOLEAN:
      out.push_back(kBool);
      out.push_back(lua_toboolean(L, index) ? 1 : 0);
      return;
    case LUA_TNUMBER: {
      double d = lua_tonumber(L, index);
      int32_t i;
      // Whole numbers take the shortest code that fits: 200 is 21 C8, 300 is 1F 2C 01, -2 is 20 FE
      // FF and -40000 is 1E C0 63 FF FF. Others, such as 0.5, take the eight-byte double.
      if (WholeInt32(d, i)) {
        if (i >= 0 && i <= 255) {
          out.push_back(kU8);
          Put(out, static_cast<uint32_t>(i), 1);
        } else if (i >= 256 && i <= 65535) {
          out.push_back(kU16);
          Put(out, static_cast<uint32_t>(i), 2);
        } else if (i >= -32768 && i <= -1) {
          out.push_back(kS16);
          Put(out, static_cast<uint16_t>(i), 2);
        } else {
          out.push_back(kS32);
          Put(out, static_cast<uint32_t>(i), 4);
        }
        return;
      }
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      out.push_back(kDouble);
      Put(out, bits, 8);
      return;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      // The format ends strings at their first zero byte.
      size_t len = strnlen(s, n);
      out.push_back(kString);
      out.insert(out.end(), s, s + len);
      out.push_back(0);
      return;
    }
    case LUA_TTABLE: EncodeTable(L, index, out); return;
    default: {
      int t = lua_type(L, index);
      // The bare type number keeps a place for the value, but decoding stops at it, so the values
      // after it are not restored.
      out.push_back(static_cast<uint8_t>(t));
      Complain("values of type \"%s\" are not allowed to be returned from registered save functions.",
               lua_typename(L, t));
      return;
    }
  }
}

// Encodes the stack slots from first to the top and leaves them there. No values give an empty
// result without the two header bytes that LuaDecodeValues checks.
std::vector<uint8_t> LuaEncodeStack(lua_State* L, int first) {
  std::vector<uint8_t> out;
  const int top = lua_gettop(L);
  if (top < first) return out;
  out = {0x09, 0x01};
  for (int i = first; i <= top; ++i) LuaEncodeValue(L, i, out);
  return out;
}

// Pushes up to maxCount values and returns how many. A value cut short still counts, as nil; a
// missing header or an empty body gives 0.
int LuaDecodeValues(const uint8_t* data, size_t size, int maxCount, lua_State* L) {
  if (size < 3 || data[0] != 0x09 || data[1] != 0x01) return 0;
  Reader r{data + 2, size - 2};
  int n = 0;
  while (n < maxCount && r.left > 0) {
    if (!lua_checkstack(L, 8)) break;
    DecodeValue(L, r, 0);
    ++n;
  }
  return n;
}

// A file that cannot be opened gives an empty list and leaves why untouched; only an oversized
// file sets it.
LuaSaveChunkList LuaReadSaveChunks(const std::string& path, std::string* why) {
  LuaSaveChunkList list;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return list;
  // Read in pieces up to one byte past the bound: a larger file is refused
  // whole, never read into memory.
  std::vector<uint8_t> bytes;
  uint8_t piece[65536];
  size_t n;
  while (bytes.size() <= kMaxScriptDataBytes &&
         (n = std::fread(piece, 1, std::min(sizeof piece, kMaxScriptDataBytes + 1 - bytes.size()), f)) > 0)
    bytes.insert(bytes.end(), piece, piece + n);
  std::fclose(f);
  if (bytes.size() > kMaxScriptDataBytes) {
    if (why) *why = "the script data file \"" + path + "\" is larger than 16 MB and is not read";
    return list;
  }
  size_t at = 0;
  while (bytes.size() - at >= 8) {
    uint32_t key = 0, size = 0;
    for (int i = 0; i < 4; ++i) key |= uint32_t{bytes[at + i]} << (8 * i);
    for (int i = 0; i < 4; ++i) size |= uint32_t{bytes[at + 4 + i]} << (8 * i);
    at += 8;
    // Compared with the bytes remaining, not as at + size, so a huge claimed size cannot wrap
    // around.
    if (size > bytes.size() - at) break;  // cut short: the record is dropped
    list.push_back({key, std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(at),
                                              bytes.begin() + static_cast<ptrdiff_t>(at + size))});
    at += size;
  }
  return list;
}

bool LuaWriteSaveChunks(const LuaSaveChunkList& chunks, const std::string& path, std::string* why) {
  if (path.empty()) return false;
  // No chunks are represented by no file, which LuaReadSaveChunks reads back as an empty list.
  if (chunks.empty()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return true;
  }
  std::vector<uint8_t> out;
  for (const LuaSaveChunk& c : chunks) {
    Put(out, c.Key, 4);
    Put(out, c.Data.size(), 4);
    out.insert(out.end(), c.Data.begin(), c.Data.end());
  }
  return WriteFileAtomically(path, out.data(), out.size(), why);
}

// Joins folder, letter and either the save key in hexadecimal or the script's file name: letter
// 'a' gives "a.1A2B.luasav" for key 0x1A2B, or "a.foo.lua.luasav" for foo.lua.
std::string LuaPersistFileName(const LuaScriptContext& c, char letter) {
  // The folder of the numbered state files; building that name must not
  // leave its slot behind for the next state saved under another name.
  const int slot = ScriptStateSlot;
  std::string state = StateFileName();
  ScriptStateSlot = slot;
  size_t cut = state.find_last_of("/\\");
  std::string folder = cut == std::string::npos ? std::string() : state.substr(0, cut + 1);
  std::string part;
  if (c.KeySetThisRun) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", c.SaveKey);
    part = hex;
  } else {
    size_t b = c.RunningFile.find_last_of("/\\");
    part = b == std::string::npos ? c.RunningFile : c.RunningFile.substr(b + 1);
  }
  std::string path = folder + letter + "." + part + ".luasav";
  // Too long a path gives an empty name, which LuaWriteSaveChunks refuses.
  return path.size() > 1023 ? std::string() : path;
}
