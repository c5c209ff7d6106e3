// Scripts on a running CD machine: the sub 68000's write, read and
// execution hooks take the sub CPU's own addresses and fire once per access
// with the address, size and value of that access; hooks of the main CPU at
// the same numbers stay silent.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "core/main_bus.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "cpu/hooks.h"
#include "host/sound_output.h"
#include "lua/host.h"
#include "script_fixture.h"
#include "segacd/cd_start.h"
#include "support/cd_boot.h"

namespace {

using lua_test::ScriptTest;

using cd_boot::Put16;
using cd_boot::Put32;
using cd_boot::PutCode;

// A boot ROM whose main code releases the sub CPU and waits.
std::vector<uint8_t> BootRom() {
  std::vector<uint8_t> rom(0x20000, 0);
  Put32(rom, 0, 0x00FFFE00);
  Put32(rom, 4, 0x00000200);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  PutCode(rom, 0x200,
          {0x13FC, 0x0001, 0x00A1, 0x2001,  // move.b #1,$A12001 (release the sub CPU)
           0x60FE});                        // bra.s *
  return rom;
}

// The sub program in program RAM: forever count d0 up, read the word at
// $3000 and store the count at $2000.
std::vector<uint8_t> SubProgram() {
  std::vector<uint8_t> prg(0x4000, 0);
  Put32(prg, 0, 0x0007F000);
  Put32(prg, 4, 0x00001000);
  PutCode(prg, 0x1000,
          {0x5240,                  // $1000 addq.w #1,d0
           0x3239, 0x0000, 0x3000,  // $1002 move.w $3000,d1
           0x33C0, 0x0000, 0x2000,  // $1008 move.w d0,$2000
           0x60F0});                // $100E bra.s $1000
  Put16(prg, 0x3000, 0x1234);
  return prg;
}

class CdHooks : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    SoundEnabled = 0;
    Country = 1;
    PerfectSynchro = 0;
    const auto bios = lua_test::TempDir() / "boot.bin";
    const auto rom = BootRom();
    std::ofstream(bios, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), rom.size());
    UsaCdBiosPath = bios.string();
    ASSERT_EQ(StartCdSystem(""), 1) << CdStartError;
    // The program goes in while the sub CPU is still held.
    const auto prg = SubProgram();
    for (uint32_t a = 0; a < prg.size(); a += 2) Main68kWriteWord(0x020000 + a, prg[a] << 8 | prg[a + 1]);
  }
  void TearDown() override {
    ScriptTest::TearDown();
    CloseRom();
    UsaCdBiosPath.clear();
  }
};

TEST_F(CdHooks, SubCpuHooksFireOncePerAccessWithItsAddressesAndValues) {
  Run(R"(
    local writes, reads, execs, main = {}, 0, 0, 0
    local bad = {}
    local function note(t) if #bad < 5 then bad[#bad + 1] = t end end
    -- A word hook over $2000-$2001: the word store reaches it once.
    memory.registerwrite(0x2000, 2, 'sub', function(a, s)
      local d0 = memory.getregister('sub.d0') % 65536
      -- The store has landed when the hook runs (program RAM at $20000 in
      -- the console's map).
      if memory.readword(0x022000) ~= d0 then note('stored ' .. memory.readword(0x022000) .. ' d0 ' .. d0) end
      if a ~= 0x2000 or s ~= 2 then note(string.format('write %X/%d', a, s)) end
      writes[#writes + 1] = d0
    end)
    memory.registerread(0x3000, 's68k', function(a, s)
      if a ~= 0x3000 or s ~= 2 then note(string.format('read %X/%d', a, s)) end
      reads = reads + 1
    end)
    memory.registerexec(0x1008, 'sub', function(a, s)
      if a ~= 0x1008 or s ~= 2 then note(string.format('exec %X/%d', a, s)) end
      if memory.getregister('s68k.pc') ~= 0x1008 then note('pc ' .. memory.getregister('s68k.pc')) end
      execs = execs + 1
    end)
    -- The same numbers on the main CPU: nothing of the sub CPU reaches them.
    memory.registerwrite(0x2000, 2, function() main = main + 1 end)
    memory.registerexec(0x1008, function() main = main + 1 end)
    for i = 1, 3 do emu.frameadvance() end
    local steps = 0
    for i = 2, #writes do
      if (writes[i] - writes[i - 1]) % 65536 ~= 1 then note('step ' .. writes[i - 1] .. ' ' .. writes[i]) end
    end
    print(#writes > 1000, execs == #writes, reads - #writes >= 0 and reads - #writes <= 1, main, #bad)
    for _, t in ipairs(bad) do print(t) end
    -- Removing the hooks ends the calls.
    memory.registerwrite(0x2000, 2, 'sub', nil)
    local before = #writes
    emu.frameadvance()
    print(#writes == before, execs > before)
  )");
  EXPECT_EQ(Console(),
            "true true true 0 0\n"
            "true true\n"
            "script returned but is still running registered functions\n");
}

// With a sub hook in place only the sub CPU's point listens; removing the
// last one leaves no listener behind.
TEST_F(CdHooks, TheSubCpuListensOnlyWhileAHookExists) {
  EXPECT_FALSE(Sub68kHooks.Active);
  Run(R"(
    n = 0
    memory.registerexec(0x1000, 'sub', function() n = n + 1 end)
    emu.frameadvance()
    print(n > 1000)
  )");
  EXPECT_EQ(Console(), "true\nscript returned but is still running registered functions\n");
  EXPECT_TRUE(Sub68kHooks.Active);
  EXPECT_FALSE(Main68kHooks.Active);
  EXPECT_FALSE(Z80Hooks.Active);
  LuaStopScript(lastId);
  EXPECT_FALSE(Sub68kHooks.Active);
}

}  // namespace
