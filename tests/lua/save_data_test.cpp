// The bytes of saved script values, the ".luasav" chunk files, the state
// callbacks that carry them, and a mutation run over the decoder.
#include <gtest/gtest.h>

#include "support/guided_fuzz.h"

#include <fstream>
#include <random>

#include "lua/host.h"
#include "script_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct State {
  lua_State* L = luaL_newstate();
  State() { luaL_openlibs(L); }
  ~State() { lua_close(L); }
  // The encoding of the values of a Lua expression list.
  Bytes Encode(const std::string& values) {
    // The encoder takes everything on the stack, so leftovers from an earlier call would end up in
    // the bytes.
    lua_settop(L, 0);
    EXPECT_EQ(luaL_loadstring(L, ("return " + values).c_str()), 0);
    // LUA_MULTRET keeps every value of the list, including a nil at its end.
    EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
    Bytes b = LuaEncodeStack(L);
    lua_settop(L, 0);
    return b;
  }
};

TEST(SavedData, ValuesEncodeToTheirBytes) {
  // Each value is a code byte and its data, low byte first. Integers take the smallest form: 21
  // for 0 to 255, 1F for two bytes up to 65535, 20 for -32768 to -1, and 1E for the rest of the
  // 32-bit range. Thus 300 is 1F 2C 01. Code 03 is a double, and 04 is a string that ends at its
  // first zero byte, so 'a\0b' keeps only its a.
  struct Case {
    const char* Values;
    // A table's code is 0x40 plus two size fields: the low two bits for the array count, the next
    // two for the count of keyed entries. So 41 08 is an array of eight and 44 01 is one key and
    // value. Six nils in a row become 22 with a four-byte count, while two are written as plain
    // zeros.
    Bytes Encoded;
  } cases[] = {
      {"true, 300, -2, 70000, 1.5, 'hi', nil",
       {0x09, 0x01, 0x01, 0x01, 0x1F, 0x2C, 0x01, 0x20, 0xFE, 0xFF, 0x1E, 0x70, 0x11, 0x01, 0x00, 0x03, 0, 0, 0, 0, 0, 0,
        0xF8, 0x3F, 0x04, 0x68, 0x69, 0x00, 0x00}},
      {"{1, nil, nil, nil, nil, nil, nil, 8}", {0x09, 0x01, 0x41, 0x08, 0x21, 0x01, 0x22, 0x06, 0, 0, 0, 0x21, 0x08}},
      {"{1, nil, nil, 4}", {0x09, 0x01, 0x41, 0x04, 0x21, 0x01, 0x00, 0x00, 0x21, 0x04}},
      {"{x = 5}", {0x09, 0x01, 0x44, 0x01, 0x04, 0x78, 0x00, 0x21, 0x05}},
      {"{}", {0x09, 0x01, 0x40}},
      {"0, 255, 256, 65535, 65536, -1, -32768, -32769, 2147483647",
       {0x09, 0x01, 0x21, 0x00, 0x21, 0xFF, 0x1F, 0x00, 0x01, 0x1F, 0xFF, 0xFF, 0x1E, 0x00, 0x00, 0x01, 0x00, 0x20,
        0xFF, 0xFF, 0x20, 0x00, 0x80, 0x1E, 0xFF, 0x7F, 0xFF, 0xFF, 0x1E, 0xFF, 0xFF, 0xFF, 0x7F}},
      // Beyond 32 bits, and values that are not numbers, stay doubles.
      {"2147483648", {0x09, 0x01, 0x03, 0, 0, 0, 0, 0, 0, 0xE0, 0x41}},
      {"1/0", {0x09, 0x01, 0x03, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F}},
      {"'a\\0b'", {0x09, 0x01, 0x04, 'a', 0x00}},
      {"print", {0x09, 0x01, 0x06}},
  };
  State s;
  for (const Case& c : cases) EXPECT_EQ(s.Encode(c.Values), c.Encoded) << c.Values;
  // No values give no bytes at all, not even the header.
  EXPECT_TRUE(s.Encode("").empty());
}

TEST(SavedData, ATableInsideItselfIsEmptyTheSecondTime) {
  State s;
  // The entry me refers back to the table being written. It is stored as 40, an empty table, since
  // following it would never end.
  EXPECT_EQ(s.Encode("(function() local t = {} t.me = t return t end)()"),
            (Bytes{0x09, 0x01, 0x44, 0x01, 0x04, 'm', 'e', 0x00, 0x40}));
}

TEST(SavedData, DecodingGivesTheValuesBack) {
  State s;
  const std::string values = "true, 300, -2, 70000, 1.5, 'hi', {1, nil, nil, nil, nil, nil, nil, 8, x = {y = false}}";
  Bytes b = s.Encode(values);
  // The third argument is the largest number of values to decode, and the result is the number
  // pushed. With 100 allowed all seven come back; with 2 below, decoding stops after the second.
  EXPECT_EQ(LuaDecodeValues(b.data(), b.size(), 100, s.L), 7);
  std::string text;
  for (int i = 1; i <= 7; ++i) {
    LuaValueToText(s.L, i, text, 1000);
    text += ' ';
  }
  EXPECT_EQ(text, "true 300 -2 70000 1.5 hi {1, [8]=8, x={y=false}} ");
  lua_settop(s.L, 0);
  EXPECT_EQ(LuaDecodeValues(b.data(), b.size(), 2, s.L), 2);
  lua_settop(s.L, 0);
  // No header, or nothing after it: no values.
  Bytes bad{0x08, 0x01, 0x21, 0x01};
  // The first byte is not 0x09, so the valid value behind it is ignored.
  EXPECT_EQ(LuaDecodeValues(bad.data(), bad.size(), 5, s.L), 0);
  Bytes empty{0x09, 0x01};
  EXPECT_EQ(LuaDecodeValues(empty.data(), empty.size(), 5, s.L), 0);
}

TEST(SavedData, ACutChunkDecodesAsNilsWithoutReadingPastIt) {
  State s;
  struct Case {
    Bytes Data;
    const char* Text;
  } cases[] = {
      {{0x09, 0x01, 0x1E, 0x01, 0x02}, "nil"},                  // a long cut short
      {{0x09, 0x01, 0x04, 'a', 'b'}, "nil"},                    // a string without its end
      {{0x09, 0x01, 0x43, 0xFF, 0xFF}, "nil"},                  // a count without its bytes
      {{0x09, 0x01, 0x43, 0xFF, 0xFF, 0xFF, 0xFF}, "{}"},        // elements claimed, none there
      {{0x09, 0x01, 0x4F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "{}"},  // 4G entries claimed
      {{0x09, 0x01, 0x05}, "nil"},                              // an unknown code
  };
  // One value is asked for and one is always pushed here, so damage shows as nil or an empty
  // table, not as a smaller result. Where 4G elements are claimed, the decoder has to stop at the
  // end of the data instead of counting them out.
  for (const Case& c : cases) {
    lua_settop(s.L, 0);
    ASSERT_EQ(LuaDecodeValues(c.Data.data(), c.Data.size(), 1, s.L), 1);
    std::string text;
    LuaValueToText(s.L, 1, text, 100);
    EXPECT_EQ(text, c.Text);
  }
}

TEST(SavedData, ChunkFilesRoundTripAndDropCutRecords) {
  auto dir = lua_test::TempDir();
  const std::string path = (dir / "game.ks3.luasav").string();
  LuaSaveChunkList list{{0x12345678u, {0x09, 0x01, 0x21, 0x05}}, {0xCAFEBABEu, {0x09, 0x01, 0x00}}};
  ASSERT_TRUE(LuaWriteSaveChunks(list, path));
  std::ifstream f(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // A record is a four-byte key, a four-byte length and the data, both numbers low byte first. The
  // two records take 8 + 4 = 12 and 8 + 3 = 11 bytes.
  EXPECT_EQ(bytes, (Bytes{0x78, 0x56, 0x34, 0x12, 4, 0, 0, 0, 0x09, 0x01, 0x21, 0x05, 0xBE, 0xBA, 0xFE, 0xCA, 3, 0, 0,
                          0, 0x09, 0x01, 0x00}));
  LuaSaveChunkList back = LuaReadSaveChunks(path);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].Key, 0xCAFEBABEu);
  EXPECT_EQ(back[1].Data, list[1].Data);
  struct Cut {
    size_t Size;
    // A record counts only when complete: 12 bytes hold the first one, 22 still lack the last byte
    // of the second, and 23 hold both. Six bytes end inside the first header.
    size_t Chunks;
  } cuts[] = {{0, 0}, {6, 0}, {12, 1}, {13, 1}, {22, 1}, {23, 2}};
  for (const Cut& c : cuts) {
    // The temporary stream closes at the end of this statement, so the cut file is on disk before
    // it is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(c.Size));
    EXPECT_EQ(LuaReadSaveChunks(path).size(), c.Chunks) << c.Size;
  }
  // An empty list deletes the file; a missing file reads as no chunks.
  ASSERT_TRUE(LuaWriteSaveChunks({}, path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(LuaReadSaveChunks(path).empty());
}

TEST(SavedData, AFileAboveTheBoundIsNotRead) {
  auto dir = lua_test::TempDir();
  const std::string path = (dir / "big.ks1.luasav").string();
  // One chunk that fills the file: at the bound it reads, one byte more and
  // the file is refused whole with a reason.
  for (const size_t size : {kMaxScriptDataBytes, kMaxScriptDataBytes + 1, kMaxScriptDataBytes + 4096}) {
    // The eight header bytes count towards the bound, so the data length is the file size less 8.
    const uint32_t data = static_cast<uint32_t>(size - 8);
    Bytes head{0x44, 0x33, 0x22, 0x11, static_cast<uint8_t>(data), static_cast<uint8_t>(data >> 8),
               static_cast<uint8_t>(data >> 16), static_cast<uint8_t>(data >> 24)};
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(head.data()), 8);
    // Only the header is written; growing the file supplies the rest as zeros.
    std::filesystem::resize_file(path, size);
    std::string why;
    const LuaSaveChunkList list = LuaReadSaveChunks(path, &why);
    if (size <= kMaxScriptDataBytes) {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].Key, 0x11223344u);
      EXPECT_EQ(list[0].Data.size(), data);
      EXPECT_EQ(why, "");
    } else {
      EXPECT_TRUE(list.empty()) << size;
      EXPECT_NE(why.find(path), std::string::npos) << why;
    }
  }
  std::filesystem::remove(path);
}

TEST(SavedData, TheDefaultKeyIsTheCrcOfTheFileName) {
  // The value is fixed here because keys are stored in chunk files: a different checksum would no
  // longer find the data saved for a script.
  EXPECT_EQ(LuaCrc32("bot.lua"), 0x1D684F06u);
}

TEST(SavedDataFuzz, MutatedChunksNeverReadOutside) {
  State s;
  // The fixed seed makes every run try the same inputs, so a failing one can be repeated.
  std::mt19937 rng(12345);
  const Bytes seeds[] = {
      s.Encode("true, 300, -2, 70000, 1.5, 'hi', nil"),
      s.Encode("{1, nil, nil, nil, nil, nil, nil, 8, x = {y = {z = 'w'}}}"),
      s.Encode("{{{{{{}}}}}}, {a = 1, b = 2, [3] = 'c'}"),
  };
  for (int round = 0; round < 6000; ++round) {
    Bytes b = seeds[round % 3];
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0: b[rng() % b.size()] = static_cast<uint8_t>(rng()); break;
        case 1: b.resize(rng() % (b.size() + 1)); break;
        case 2: b.insert(b.begin() + static_cast<ptrdiff_t>(rng() % (b.size() + 1)), static_cast<uint8_t>(rng())); break;
        // This plants a table code with random size fields, which leads the decoder to counts the
        // data cannot back up.
        default: b[rng() % b.size()] = static_cast<uint8_t>(0x40 | (rng() & 0x0F)); break;
      }
      // The next edit takes a remainder by the size, which must not be zero.
      if (b.empty()) b.push_back(0x09);
    }
    // Every second round gets its header back, so that the edits reach the value decoder and are
    // not all turned away at the first two bytes.
    if (round % 2) b[0] = 0x09, b.size() > 1 ? b[1] = 0x01 : 0;
    // An exact-size copy: reading past it is caught by the sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size()]);
    std::copy(b.begin(), b.end(), exact.get());
    lua_settop(s.L, 0);
    int n = LuaDecodeValues(exact.get(), b.size(), 50, s.L);
    ASSERT_LE(n, 50);
    // The stack height must equal the result, so no half-built table or key may be left behind.
    ASSERT_EQ(lua_gettop(s.L), n);
    std::string text;
    for (int i = 1; i <= n; ++i) LuaValueToText(s.L, i, text, 4096);
  }
}

TEST(SavedDataFuzz, DeeplyNestedTablesDoNotExhaustTheStack) {
  State s;
  Bytes b{0x09, 0x01};
  // Each pair opens an array of one element that holds the next array. The decoder must survive
  // 100000 levels and still return its one value.
  for (int i = 0; i < 100000; ++i) {
    b.push_back(0x41);
    b.push_back(0x01);
  }
  EXPECT_EQ(LuaDecodeValues(b.data(), b.size(), 1, s.L), 1);
}

// Saved script data grown by coverage (guided in the clang sanitizer
// build): decoding gives at most the values asked for, on a stack of that
// height, each of which prints.
lua_State* gGuidedState = nullptr;
// An empty string means the input passed, and other text names the failure. The input is copied to
// a block of its own size so that the sanitizers notice a read past its end.
std::string DecodeOneChunk(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
  std::copy(data, data + size, exact.get());
  lua_settop(gGuidedState, 0);
  const int n = LuaDecodeValues(exact.get(), size, 20, gGuidedState);
  if (n < 0 || n > 20) return "more values than asked for";
  if (lua_gettop(gGuidedState) != n) return "the stack does not hold the values decoded";
  std::string text;
  for (int i = 1; i <= n; ++i) LuaValueToText(gGuidedState, i, text, 4096);
  lua_settop(gGuidedState, 0);
  // Collecting after each input keeps garbage from piling up over the run.
  lua_gc(gGuidedState, LUA_GCCOLLECT, 0);
  return "";
}

TEST(SavedDataFuzz, GuidedChunksDecodeWithinTheirBounds) {
  State s;
  // The fuzzed function takes only the bytes, so it reaches the Lua state through this global. It
  // is cleared at the end because s closes the state when the test returns.
  gGuidedState = s.L;
  std::vector<std::string> seeds;
  for (const char* values : {"true, 300, -2, 70000, 1.5, 'hi', nil", "{1, nil, nil, 8, x = {y = {z = 'w'}}}",
                             "{{{{{{}}}}}}, {a = 1, b = 2, [3] = 'c'}"}) {
    const Bytes b = s.Encode(values);
    seeds.emplace_back(b.begin(), b.end());
  }
  EXPECT_EQ(kivo_test::GuidedFuzz(seeds, kivo_test::FuzzIsGuided() ? 4000 : 600, 4096, DecodeOneChunk), "");
  gGuidedState = nullptr;
}

}  // namespace
