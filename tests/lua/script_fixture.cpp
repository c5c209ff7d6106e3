/*
 * Gives script tests a running program: temporary folders, a hand-assembled cartridge, and one Lua
 * context per script run. The core is initialised once per process, on the first cartridge start,
 * while paths, clock and run flags are set again before each test. Script output gathers in a map
 * at file scope under the context's id, and Console reads it back from there. SetUp has to come
 * before a cartridge is started, and TearDown destroys the contexts before it lets go of the
 * test's clock.
 */
#include "script_fixture.h"

#include <atomic>
#include <fstream>
#include <map>

#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "host/run_state.h"
#include "host/update.h"
#include "lua/host.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"
#include "tests/core/temp_dir.h"

namespace lua_test {

namespace {
std::map<int, std::string> consoles;
// Run increments before use, so the first id is 1001. The counter is not reset between tests, so
// ids do not repeat, and 0 stays free to mean the last run in Console and Started.
int nextId = 1000;

void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitCoreAtProgramStart();
  StartIdleBios();
}
}  // namespace

std::filesystem::path TempDir() {
  static const std::filesystem::path root = kivo_test::MakeProcessTempDir("kivo_lua_");
  static std::atomic<int> n{0};
  auto dir = root / std::to_string(n++);
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path WriteScript(const std::string& name, const std::string& source) {
  auto path = TempDir() / name;
  std::ofstream(path, std::ios::binary) << source;
  return path;
}

bool StartRom(const std::filesystem::path& rom, std::string& error) {
  InitOnce();
  if (LoadAndStartRom(rom.string()) != 1) {
    error = RomLoadError.empty() ? "no system started" : RomLoadError;
    return false;
  }
  return true;
}

void StartCopyCartridge() {
  std::vector<uint8_t> rom(0x20000, 0);
  auto put16 = [&](uint32_t at, uint32_t v) {
    rom[at] = static_cast<uint8_t>(v >> 8);
    rom[at + 1] = static_cast<uint8_t>(v);
  };
  auto put32 = [&](uint32_t at, uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v & 0xFFFF);
  };
  put32(0, 0xFFFE00);
  put32(4, 0x200);
  const char* sega = "SEGA MEGA DRIVE ";
  for (int i = 0; i < 16; ++i) rom[0x100 + i] = static_cast<uint8_t>(sega[i]);
  for (uint32_t i = 0x120; i < 0x1B0; ++i) rom[i] = ' ';
  put32(0x1A0, 0);
  put32(0x1A4, static_cast<uint32_t>(rom.size() - 1));
  rom[0x1F0] = 'U';
  // The first two moves fill 16 bytes, which puts the loop at 0x210. The branch sits at 0x21E and
  // counts from 0x220, so its offset 0xF0 (-16) leads back to 0x210; adding or removing a word
  // inside the loop means changing that offset.
  const uint16_t code[] = {0x33FC, 0x0100, 0x00A1, 0x1200,  // move.w #$100,$A11200
                           0x33FC, 0x0000, 0x00A1, 0x1100,  // move.w #0,$A11100
                           0x1039, 0x00FF, 0x0000,          // loop: move.b $FF0000,d0
                           0x5200,                          // addq.b #1,d0
                           0x13C0, 0x00FF, 0x0001,          // move.b d0,$FF0001
                           0x60F0};                         // bra.s loop
  for (size_t i = 0; i < sizeof code / 2; ++i) put16(0x200 + 2 * static_cast<uint32_t>(i), code[i]);
  static std::atomic<int> n{0};
  auto path = TempDir() / ("copy" + std::to_string(n++) + ".bin");
  // The stream is a temporary that closes at the end of this statement, so the file is written out
  // before StartRom opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), rom.size());
  std::string error;
  if (!StartRom(path, error)) throw std::runtime_error("the copy cartridge did not start: " + error);
}

void ScriptTest::SetUp() {
  // Closing a game writes its SRAM, backup RAM and patch files: into the
  // test's folder, never the current one.
  static const std::string files = TempDir().string() + "/";
  SramPath = BramPath = PatchPath = files;
  SetClock(&clock);
  WindowActive = 1;
  MainWindowFocused = 1;
  EmulationPaused = 0;
  FrameSkip = 0;
  consoles.clear();
}

void ScriptTest::TearDown() {
  // Tests hang lambdas here that capture their local variables by reference; those are gone by
  // now, so a pump during the clean-up must not reach them.
  platform.OnPump = nullptr;
  std::vector<int> ids;
  for (auto& [id, c] : LuaContextMap) ids.push_back(id);
  for (int id : ids) LuaDestroyContext(id);
  LuaContextMap.clear();
  SetClock(nullptr);
  FrameSkip = -1;
}

int ScriptTest::Run(const std::string& source, const std::string& name) {
  int id = ++nextId;
  lastId = id;
  LuaCreateContext(
      id, [](int i, const std::string& text) { consoles[i] += text; }, nullptr,
      [this](int i, bool ok) { stops.push_back({i, ok}); });
  LuaRunScript(id, WriteScript(name, source).string());
  return id;
}

std::string ScriptTest::Console(int id) const {
  auto it = consoles.find(id ? id : lastId);
  std::string s = it == consoles.end() ? std::string() : it->second;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

bool ScriptTest::Started(int id) const {
  LuaScriptContext* c = LuaFindContext(id ? id : lastId);
  return c && c->Started;
}

}  // namespace lua_test
