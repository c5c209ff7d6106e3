// The Z80 against the public single-step tests (z80/ in the data folder): one
// instruction per test on a flat 64 KB memory, registers, flags, memory and
// cycle counts compared. The core's documented differences from the real chip
// are listed in kRules; each rule changes only the expected values it names,
// and everything else is compared as the files give it. wz, p, q (internal
// latches the core does not have) and the port data are not compared. The
// sweep runs twice: with a listener on the hook point (the hooked loop, the
// writes recorded) and without one (the plain loop, which keeps registers in
// locals; the whole memory is checked for writes outside the expectation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/z80/z80.h"
#include "cpu/hooks.h"
#include "json_reader.h"
#include "support/data.h"

namespace {

// ---------------------------------------------------------------------------
// Hooks: the sweep records every fast-RAM write to check that nothing outside
// the expected memory changed.

std::vector<uint32_t> gWrites;

}  // namespace

// Records byte addresses, so a word write gives two entries: one at FFFF adds FFFF and 0000. Sweep
// can then compare each entry with the byte addresses in a case.
void RecordWrites(CpuHookEvent event, uint32_t address, uint32_t size) {
  if (event != CpuHookEvent::kWriteByte && event != CpuHookEvent::kWriteWord) return;
  gWrites.push_back(address);
  if (size == 2) gWrites.push_back((address + 1) & 0xFFFF);
}

namespace {

// Registers the write recorder for one sweep, or leaves the hook point off.
struct Listening {
  // The destructor clears the hook point when the sweep's scope ends, so no listener is left for
  // tests that run later.
  explicit Listening(bool on) { Z80Hooks = {on, on ? RecordWrites : nullptr}; }
  ~Listening() { Z80Hooks = {}; }
};

}  // namespace

namespace {

// The order must match kRegNames, because RegIndex turns a position in that table straight into an
// index into State::reg. kRegCount stays last, as it sizes both arrays.
enum Reg { PC, SP, A, B, C, D, E, F, H, L, I, R, IX, IY, AF2, BC2, DE2, HL2, IFF1, IFF2, IM, kRegCount };
const char* const kRegNames[kRegCount] = {"pc", "sp", "a", "b", "c", "d", "e", "f", "h", "l", "i",
                                          "r", "ix", "iy", "af_", "bc_", "de_", "hl_", "iff1", "iff2", "im"};

// Holds one machine state as the files give it: 8-bit halves in separate slots, the shadow pairs
// whole, and ram as address and byte pairs.
struct State {
  uint32_t reg[kRegCount] = {};
  std::vector<std::pair<uint32_t, uint32_t>> ram;
};

struct Case {
  std::string name;
  State initial, final;
  uint32_t cycles = 0;
};

// Returns -1 for a key that is not a compared register, which makes ReadState skip its value.
int RegIndex(std::string_view key) {
  for (int i = 0; i < kRegCount; ++i)
    if (key == kRegNames[i]) return i;
  return -1;
}

// Registers the text does not mention stay 0. Errors are not checked here, since they stick in the
// reader and ReadCases reports them.
void ReadState(JsonReader& r, State& s) {
  r.BeginObject();
  std::string_view key;
  while (r.NextKey(key)) {
    if (key == "ram") {
      r.BeginArray();
      while (r.NextElement()) {
        r.BeginArray();
        uint32_t a = 0, v = 0;
        if (r.NextElement()) a = static_cast<uint32_t>(r.Int());
        if (r.NextElement()) v = static_cast<uint32_t>(r.Int());
        while (r.NextElement()) r.Skip();
        // Each ram entry is an [address, value] array; the loop before this line consumes its
        // closing bracket, so the outer loop continues at the next entry.
        s.ram.emplace_back(a & 0xFFFF, v & 0xFF);
      }
      continue;
    }
    int i = RegIndex(key);
    if (i >= 0) s.reg[i] = static_cast<uint32_t>(r.Int());
    else r.Skip();  // wz, p, q, ei
  }
}

// Appends to out as it goes, so out may hold partial cases when this returns false. The caller
// clears it beforehand and checks the result.
bool ReadCases(const std::string& text, std::vector<Case>& out) {
  JsonReader r(text);
  r.BeginArray();
  while (r.NextElement()) {
    Case c;
    r.BeginObject();
    std::string_view key;
    while (r.NextKey(key)) {
      if (key == "name") {
        c.name = std::string(r.String());
      } else if (key == "initial") {
        ReadState(r, c.initial);
      } else if (key == "final") {
        ReadState(r, c.final);
      } else if (key == "cycles") {
        r.BeginArray();
        while (r.NextElement()) {
          r.Skip();
          // Only the number of entries matters: one array entry is one clock cycle.
          ++c.cycles;
        }
      } else {
        r.Skip();  // ports
      }
    }
    out.push_back(std::move(c));
  }
  return r.ok();
}

// ---------------------------------------------------------------------------
// The instruction a file tests, from its name ("dd cb __ 06" and so on).

enum Kind { kMain, kCB, kED, kIndex, kIndexCB };
struct Opcode {
  Kind kind = kMain;
  unsigned op = 0;
};

// Splits the name into two-character tokens at every third position. "dd cb __ 06" gives DD, CB,
// 0, 06 and so {kIndexCB, 06}; "ed 5f" gives {kED, 5F}. Tokens other than "__" must be
// hexadecimal, or std::stoul throws, and a prefix must be followed by another byte.
Opcode Classify(const std::string& stem) {
  std::vector<unsigned> b;
  for (size_t i = 0; i + 1 < stem.size() + 1; i += 3) {
    std::string t = stem.substr(i, 2);
    b.push_back(t == "__" ? 0u : static_cast<unsigned>(std::stoul(t, nullptr, 16)));
  }
  // This test comes before the plain DD/FD one, which would otherwise take CB as the opcode. The
  // displacement stands before the opcode here, hence b[3].
  if ((b[0] == 0xDD || b[0] == 0xFD) && b.size() >= 4 && b[1] == 0xCB) return {kIndexCB, b[3]};
  if (b[0] == 0xDD || b[0] == 0xFD) return {kIndex, b[1]};
  if (b[0] == 0xCB) return {kCB, b[1]};
  if (b[0] == 0xED) return {kED, b[1]};
  return {kMain, b[0]};
}

// Accepts DD and FD forms too, so a rule for 3F also covers "dd 3f".
bool IsMainOp(const Opcode& o, unsigned op) { return (o.kind == kMain || o.kind == kIndex) && o.op == op; }
bool IsEdOp(const Opcode& o, std::initializer_list<unsigned> ops) {
  return o.kind == kED && std::find(ops.begin(), ops.end(), o.op) != ops.end();
}

// True for an even number of set bits, which is when the Z80 sets P/V: 03 gives true, 01 gives
// false.
bool Parity(uint32_t v) { return !__builtin_parity(v & 0xFF); }

// ---------------------------------------------------------------------------
// The core's differences from the chip, each with the line of the design text
// that fixes it. A rule adjusts the expected state; it reports whether it
// changed anything.

struct Ctx {
  // What a rule works on: exp and cycles are the case's private copies and may be changed, while
  // in is the untouched start state. mem is the memory after the instruction ran, not before.
  const Opcode& op;
  const State& in;
  State& exp;
  uint32_t& cycles;
  const uint8_t* mem;
};

// Rules run in table order on the same expected state, so a later one sees the changes of an
// earlier one. Block I/O flags relies on this: it builds on the carry that port input has already
// cleared.
struct Rule {
  const char* tag;  // a short name of the deviation
  const char* what;
  bool (*apply)(Ctx&);
};

// The result tells whether the expectation really changed, which feeds the hit counts. Callers
// join results with |= so that every adjustment runs.
bool SetIfDiff(uint32_t& field, uint32_t value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Takes bits 5 and 3 (mask 28) from xy and the other six from f: WithXY(FF, 08) is DF.
uint32_t WithXY(uint32_t f, uint32_t xy) { return (f & 0xD7) | (xy & 0x28); }

const Rule kRules[] = {
    {"R register", "R is not counted per opcode fetch; LD A,R gives (R + cycles/4) mod 128",
     [](Ctx& c) {
       bool ch = false;
       if (c.op.kind == kED && c.op.op == 0x4F) return false;  // LD R,A: R = A on both
       ch |= SetIfDiff(c.exp.reg[R], c.in.reg[R]);
       if (c.op.kind == kED && c.op.op == 0x5F) {
         // The cycle term is absent because this instruction is the first after Sweep clears the
         // odometer.
         uint32_t v = c.in.reg[R] & 0x7F;
         ch |= SetIfDiff(c.exp.reg[A], v);
         // Mask 17 keeps H, P/V, N and C. S is dropped because v is at most 7F, and Z is worked
         // out again: R = 80 gives v = 0 and sets 40.
         ch |= SetIfDiff(c.exp.reg[F], WithXY((c.exp.reg[F] & 0x17) | (v == 0 ? 0x40 : 0), v));
       }
       return ch;
     }},
    {"CCF bits 5/3", "CCF leaves bits 5/3 unchanged",
     [](Ctx& c) { return IsMainOp(c.op, 0x3F) && SetIfDiff(c.exp.reg[F], WithXY(c.exp.reg[F], c.in.reg[F])); }},
    {"SCF bits 5/3", "SCF takes bits 5/3 from A alone (the chip mixes in the previous instruction's flags)",
     [](Ctx& c) { return IsMainOp(c.op, 0x37) && SetIfDiff(c.exp.reg[F], WithXY(c.exp.reg[F], c.in.reg[A])); }},
    {"block move/compare flags", "LDI/LDD/LDIR/LDDR/CPI/CPD/CPIR/CPDR leave bits 5/3 unchanged",
     [](Ctx& c) {
       return IsEdOp(c.op, {0xA0, 0xA1, 0xA8, 0xA9, 0xB0, 0xB1, 0xB8, 0xB9}) &&
              SetIfDiff(c.exp.reg[F], WithXY(c.exp.reg[F], c.in.reg[F]));
     }},
    {"BIT bits 5/3", "BIT: bits 5/3 from r (or the address high byte) only for b = 3, 5 with the bit set",
     [](Ctx& c) {
       if (!((c.op.kind == kCB || c.op.kind == kIndexCB) && (c.op.op & 0xC0) == 0x40)) return false;
       // Opcode 5E, for example, splits into b = 3 and w = 6, the (HL) form, whose source is H.
       unsigned b = (c.op.op >> 3) & 7, w = c.op.op & 7;
       uint32_t src;
       if (c.op.kind == kIndexCB) {
         // Classify folds DD and FD into one kind, so the prefix is read again to choose the index
         // register. BIT writes no memory, so the instruction bytes are still in place after the
         // run.
         bool iy = c.mem[c.in.reg[PC]] == 0xFD;
         uint32_t base = iy ? c.in.reg[IY] : c.in.reg[IX];
         int8_t d = static_cast<int8_t>(c.mem[(c.in.reg[PC] + 2) & 0xFFFF]);
         // The displacement is signed and the sum wraps at 16 bits: base 10F0 with d = 20 gives
         // 1110, so src is 11.
         src = ((base + d) & 0xFFFF) >> 8;
       } else if (w == 6) {
         src = c.in.reg[H];
       } else {
         static const Reg regs[8] = {B, C, D, E, H, L, H, A};
         src = c.in.reg[regs[w]];
       }
       // BIT sets Z when the tested bit is 0, so a clear Z in the expected flags means the bit was
       // set.
       bool set = !(c.exp.reg[F] & 0x40);
       return SetIfDiff(c.exp.reg[F], WithXY(c.exp.reg[F], (set && (b == 3 || b == 5)) ? src : 0));
     }},
    {"port input", "port input reads 0",
     [](Ctx& c) {
       bool ch = false;
       if (IsMainOp(c.op, 0xDB)) return SetIfDiff(c.exp.reg[A], 0);
       if (c.op.kind == kED && (c.op.op & 0xC7) == 0x40) {
         static const Reg regs[8] = {B, C, D, E, H, L, F, A};
         unsigned y = (c.op.op >> 3) & 7;
         // y = 6 is the form that changes flags only, so no register is adjusted.
         if (y != 6) ch |= SetIfDiff(c.exp.reg[regs[y]], 0);
         // An input of 0 sets Z and P/V (44); only the carry survives from the expected flags.
         ch |= SetIfDiff(c.exp.reg[F], (c.exp.reg[F] & 1) | 0x44);
         return ch;
       }
       if (IsEdOp(c.op, {0xA2, 0xAA, 0xB2, 0xBA})) {
         // The byte stored at the old HL is 0; H, C and N follow from input 0.
         for (auto& [a, v] : c.exp.ram)
           if (a == ((c.in.reg[H] << 8) | c.in.reg[L])) ch |= SetIfDiff(v, 0);
         ch |= SetIfDiff(c.exp.reg[F], c.exp.reg[F] & ~0x13u);
       }
       return ch;
     }},
    {"block I/O flags", "block I/O: P/V from B, bits 5/3 kept; repeat end and cut flags",
     [](Ctx& c) {
       if (!IsEdOp(c.op, {0xA2, 0xAA, 0xB2, 0xBA, 0xA3, 0xAB, 0xB3, 0xBB})) return false;
       // b is the counter after the decrement, since it comes from the expected final state.
       uint32_t b = c.exp.reg[B], f = c.exp.reg[F];
       bool repeat = c.op.op >= 0xB0;
       if (!repeat) f = WithXY((f & ~0x04u) | (Parity(b) ? 0x04 : 0), c.in.reg[F]);
       else if (b == 0) f = (f & 0x13) | 0x44;  // S 0, Z 1, P/V 1, bits 5/3 clear
       else f = (f & 0x03) | ((f & 1) << 4) | (b & 0xA8);  // H, C, N as one step; S, 5/3 from B; Z, P/V 0
       return SetIfDiff(c.exp.reg[F], f);
     }},
    {"undefined ED", "undefined ED xx: ED alone is a 4-cycle, 1-byte instruction",
     [](Ctx& c) {
       if (!IsEdOp(c.op, {0x77, 0x7F})) return false;
       // The files count both bytes; stepping back one leaves PC on the byte after ED.
       c.exp.reg[PC] = (c.exp.reg[PC] - 1) & 0xFFFF;
       c.cycles = 4;
       return true;
     }},
    {"HALT timing", "HALT takes the rest of the slice, the odometer ends at target - 1",
     [](Ctx& c) {
       if (!IsMainOp(c.op, 0x76)) return false;
       // Sweep runs to target 1, so target - 1 is 0.
       c.cycles = 0;
       return true;
     }},
    {"DI/EI step", "DI and EI dispatch the next instruction (here a NOP) in the same step",
     [](Ctx& c) {
       if (!IsMainOp(c.op, 0xF3) && !IsMainOp(c.op, 0xFB)) return false;
       // The rule covers only a following 00 byte, whose extra cost is known: one more byte and 4
       // more cycles. With any other byte the file's expectation stands.
       if (c.mem[c.exp.reg[PC]] != 0) return false;
       c.exp.reg[PC] = (c.exp.reg[PC] + 1) & 0xFFFF;
       c.cycles += 4;
       return true;
     }},
    {"RETN/RETI IFF2", "RETN/RETI copy IFF1 into IFF2",
     [](Ctx& c) {
       // The mask matches 45, 4D, 55 and so on up to 7D, the whole RETN/RETI column.
       if (!(c.op.kind == kED && (c.op.op & 0xC7) == 0x45)) return false;
       bool ch = SetIfDiff(c.exp.reg[IFF1], c.in.reg[IFF1]);
       ch |= SetIfDiff(c.exp.reg[IFF2], c.in.reg[IFF1]);
       return ch;
     }},
};
constexpr size_t kRuleCount = sizeof(kRules) / sizeof(kRules[0]);

// ---------------------------------------------------------------------------
// Running one case

uint8_t gMem[0x10000];
// One context serves all cases, so Load has to overwrite whatever the previous case could have
// left in it.
Z80Context gZ;

// Writes only the bytes the case lists and relies on the rest of gMem being zero, which Sweep
// restores after every case.
void Load(const State& s) {
  Z80Context& z = gZ;
  const uint32_t* r = s.reg;
  z.Pc = r[PC] & 0xFFFF;
  z.SP = static_cast<uint16_t>(r[SP]);
  z.A = static_cast<uint8_t>(r[A]);
  // The context holds the flags in two parts: F = FF is stored as D7 here and 28 in FlagsXY. Store
  // joins them again through Z80GetAf.
  z.F = r[F] & 0xD7;
  z.FlagsXY = r[F] & 0x28;
  z.BC = static_cast<uint16_t>((r[B] << 8) | r[C]);
  z.DE = static_cast<uint16_t>((r[D] << 8) | r[E]);
  z.HL = static_cast<uint16_t>((r[H] << 8) | r[L]);
  z.I = static_cast<uint8_t>(r[I]);
  z.R = static_cast<uint8_t>(r[R]);
  z.IX = static_cast<uint16_t>(r[IX]);
  z.IY = static_cast<uint16_t>(r[IY]);
  Z80SetAf2(&z, r[AF2]);
  z.BC2 = static_cast<uint16_t>(r[BC2]);
  z.DE2 = static_cast<uint16_t>(r[DE2]);
  z.HL2 = static_cast<uint16_t>(r[HL2]);
  // The context uses 4 for a set flip-flop and the files use 1; Store maps it back.
  z.IFF1 = r[IFF1] ? 4 : 0;
  z.IFF2 = r[IFF2] ? 4 : 0;
  z.IM = static_cast<uint8_t>(r[IM]);
  // These two fields have no counterpart in State, so they are cleared to keep one case from
  // affecting the next.
  z.ILine = 0;
  z.Status = 0;
  for (auto [a, v] : s.ram) gMem[a] = static_cast<uint8_t>(v);
}

// The inverse of Load for registers only. ram stays empty, because Sweep compares gMem directly
// with the expected bytes.
void Store(State& s) {
  const Z80Context& z = gZ;
  uint32_t* r = s.reg;
  r[PC] = static_cast<uint32_t>(Z80GetPc(&z));
  r[SP] = z.SP;
  uint32_t af = static_cast<uint32_t>(Z80GetAf(&z));
  r[A] = af >> 8;
  r[F] = af & 0xFF;
  r[B] = z.BC >> 8;
  r[C] = z.BC & 0xFF;
  r[D] = z.DE >> 8;
  r[E] = z.DE & 0xFF;
  r[H] = z.HL >> 8;
  r[L] = z.HL & 0xFF;
  r[I] = z.I;
  r[R] = z.R;
  r[IX] = z.IX;
  r[IY] = z.IY;
  r[AF2] = static_cast<uint32_t>(Z80GetAf2(&z));
  r[BC2] = z.BC2;
  r[DE2] = z.DE2;
  r[HL2] = z.HL2;
  r[IFF1] = z.IFF1 ? 1 : 0;
  r[IFF2] = z.IFF2 ? 1 : 0;
  r[IM] = z.IM;
}

struct FileResult {
  std::string file;
  int pass = 0, fail = 0;
  std::string firstFailure;
};

const uint8_t kZeroMemory[0x10000] = {};

// Runs every case of every file and collects the differences as text, so one bad case does not
// stop the sweep. Between cases gMem must be all zero: Load depends on it, and so does the search
// for unlisted writes.
void Sweep(bool listen) {
  auto files = kivo_test::DataFiles("z80", {".json"});
  ASSERT_FALSE(files.empty()) << "no .json files in " << kivo_test::DataSubdir("z80");
  Listening listening(listen);
  std::memset(gMem, 0, sizeof gMem);

  Z80Init(&gZ);
  // The fast window covers all 64 KB, so no page handlers are set up.
  Z80SetFastRam(&gZ, gMem, 0xFFFF, 0xFFFF);
  Z80SetFetch(&gZ, 0x00, 0xFF, gMem);

  size_t ruleHits[kRuleCount] = {};
  std::vector<FileResult> results;
  int totalPass = 0, totalFail = 0;
  std::vector<Case> cases;
  std::string text;

  for (const auto& path : files) {
    FileResult fr;
    fr.file = path.stem().string();
    auto bytes = kivo_test::ReadFileBytes(path);
    text.assign(bytes.begin(), bytes.end());
    cases.clear();
    // A file that cannot be read as cases, or holds none, counts as one failure, and the sweep
    // goes on with the next file.
    if (!ReadCases(text, cases) || cases.empty()) {
      fr.fail = 1;
      fr.firstFailure = "file does not parse";
      results.push_back(fr);
      ++totalFail;
      continue;
    }
    Opcode op = Classify(fr.file);
    for (const Case& tc : cases) {
      Load(tc.initial);
      gWrites.clear();
      Z80ClearOdometer(&gZ);
      // A target of 1 stops after the first instruction, as even the shortest takes 4 cycles. The
      // HALT and DI/EI rules cover the instructions that behave differently here.
      Z80Exec(&gZ, 1);

      State got;
      Store(got);
      // Copied because the rules edit it; tc.final stays as the file gave it.
      State exp = tc.final;
      uint32_t cycles = tc.cycles;
      Ctx ctx{op, tc.initial, exp, cycles, gMem};
      bool hit[kRuleCount] = {};
      // Rules must run after the instruction and before the comparison, and each is tried on every
      // case.
      for (size_t i = 0; i < kRuleCount; ++i) hit[i] = kRules[i].apply(ctx);

      std::string why;
      for (int i = 0; i < kRegCount; ++i) {
        if (got.reg[i] != exp.reg[i]) {
          char buf[96];
          std::snprintf(buf, sizeof buf, " %s=%X(want %X)", kRegNames[i], got.reg[i], exp.reg[i]);
          why += buf;
        }
      }
      for (auto [a, v] : exp.ram) {
        if (gMem[a] != v) {
          char buf[96];
          std::snprintf(buf, sizeof buf, " [%04X]=%02X(want %02X)", a, gMem[a], v);
          why += buf;
        }
      }
      // Leave the memory zero for the next case.
      for (auto [a, v] : tc.initial.ram) gMem[a] = 0;
      // Both lists are cleared, since either may name an address the other lacks. This must follow
      // the comparison above.
      for (auto [a, v] : exp.ram) gMem[a] = 0;
      if (!listen && std::memcmp(gMem, kZeroMemory, sizeof gMem) != 0) {
        // Without the recorder: any byte left is a write the case does not list.
        for (uint32_t a = 0; a < 0x10000; ++a) {
          if (!gMem[a]) continue;
          char buf[64];
          std::snprintf(buf, sizeof buf, " wrote unlisted [%04X]", a);
          why += buf;
          // Cleared at once, so a stray byte is reported for this case only and not again for the
          // next.
          gMem[a] = 0;
        }
      }
      // gWrites is empty in the sweep without a listener, so this check does nothing there.
      for (uint32_t a : gWrites) {
        bool listed = std::any_of(exp.ram.begin(), exp.ram.end(), [&](auto& e) { return e.first == a; });
        if (!listed) {
          char buf[64];
          std::snprintf(buf, sizeof buf, " wrote unlisted [%04X]", a);
          why += buf;
        }
      }
      uint32_t odo = Z80ReadOdometer(&gZ);
      if (odo != cycles) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " cycles=%u(want %u)", odo, cycles);
        why += buf;
      }
      // With the listener on, the scan above is skipped, so this is what removes bytes written to
      // unlisted addresses.
      for (uint32_t a : gWrites) gMem[a] = 0;
      if (why.empty()) {
        ++fr.pass;
        // Hits count only for passing cases, where the core agreed with the adjusted expectation.
        for (size_t i = 0; i < kRuleCount; ++i) ruleHits[i] += hit[i];
      } else {
        ++fr.fail;
        if (fr.firstFailure.empty()) fr.firstFailure = tc.name + ":" + why;
      }
    }
    totalPass += fr.pass;
    totalFail += fr.fail;
    results.push_back(std::move(fr));
  }

  std::printf("\nZ80 single-step sweep (%s): %zu files, %d cases passed, %d failed\n",
              listen ? "hooked loop" : "plain loop", results.size(), totalPass, totalFail);
  std::printf("%-14s %6s %6s\n", "file", "pass", "fail");
  for (const auto& r : results) std::printf("%-14s %6d %6d\n", r.file.c_str(), r.pass, r.fail);
  std::printf("\nExpected differences from the chip (cases whose expectation a rule changed, among passes):\n");
  for (size_t i = 0; i < kRuleCount; ++i)
    std::printf("  %-24s %6zu  %s\n", kRules[i].tag, ruleHits[i], kRules[i].what);
  int shown = 0;
  for (const auto& r : results) {
    // The && evaluates shown++ only for failing files, so up to 40 of them get a message.
    // ADD_FAILURE does not return, so the loop continues.
    if (r.fail && shown++ < 40) ADD_FAILURE() << r.file << ": " << r.fail << " failed; first " << r.firstFailure;
  }
  // Checks the total separately, so failures beyond the 40 messages still count in the result.
  EXPECT_EQ(totalFail, 0);
}

TEST(Z80SingleStep, EveryOpcodeFileWithListener) {
  KIVO_REQUIRE_DATA("z80");
  Sweep(true);
}

TEST(Z80SingleStep, EveryOpcodeFileWithoutListener) {
  KIVO_REQUIRE_DATA("z80");
  Sweep(false);
}

}  // namespace
