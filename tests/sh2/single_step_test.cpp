// The SH2 interpreter against the single-step suite in the data folder (sh4/):
// each record sets the registers, runs NOP, the instruction under test, ADD
// R1,R1 and NOP, and gives the final registers and the data accesses.
//
// Fetches come from a sparse 4 GB fetch region (reserved address space, only
// the touched pages are real) holding the recorded instruction words; every
// data access goes to a bus that serves the recorded reads and checks the
// recorded writes.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cpu/sh2/sh2.h"
#include "support/data.h"

namespace {

// One recorded bus cycle. Bit 0 of actions marks a data read and bit 1 a data write; the address
// and value fields count only when their bit is set.
struct Step {
  uint32_t actions, fetchAddr, fetchVal, writeAddr;
  uint64_t writeVal;
  uint32_t readAddr;
  uint64_t readVal;
};

// Both register arrays share one layout: R0 to R15 come first, the other bank's R0 to R7 start at
// 16, and the Reg constants index the rest.
struct Record {
  uint32_t initial[69];
  uint32_t final_[69];
  Step steps[4];
  uint32_t opcodes[5];
};

enum Reg { kPc = 56, kGbr = 57, kSr = 58, kVbr = 61, kMacl = 64, kMach = 65, kPr = 66 };

// The file is little-endian. The top byte is widened to unsigned first, because as an int its
// shift could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint64_t U64(const uint8_t* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

std::vector<Record> ParseRecords(const std::vector<uint8_t>& bytes) {
  std::vector<Record> out;
  // Records are 756 bytes each and begin with their own size. A different size word ends the parse
  // but keeps the records read so far, and a short tail is ignored.
  for (size_t at = 0; at + 756 <= bytes.size(); at += 756) {
    const uint8_t* r = bytes.data() + at;
    if (U32(r) != 756) break;
    Record rec{};
    for (int i = 0; i < 69; ++i) {
      rec.initial[i] = U32(r + 12 + 4 * i);
      rec.final_[i] = U32(r + 296 + 4 * i);
    }
    for (int k = 0; k < 4; ++k) {
      // Each step takes 36 bytes, so the four fill offsets 584 to 727; the opcodes start at 736
      // and end the record at 756.
      const uint8_t* s = r + 584 + 36 * k;
      rec.steps[k] = {U32(s), U32(s + 4), U32(s + 8), U32(s + 12), U64(s + 16), U32(s + 24), U64(s + 28)};
    }
    for (int k = 0; k < 5; ++k) rec.opcodes[k] = U32(r + 736 + 4 * k);
    out.push_back(rec);
  }
  return out;
}

// ---- The bus of one test ----
struct Access {
  bool write;
  uint32_t address;
  uint32_t value;
};

// Holds the reads still to be served, in order, and everything the CPU did, which RunOne compares
// with the record afterwards.
struct TestBus {
  std::vector<Access> expectedReads;
  size_t nextRead = 0;
  std::vector<Access> seen;
};

TestBus* BusOf(Sh2Context* c) { return static_cast<TestBus*>(c->BusUser); }

uint32_t BusRead(uint32_t a, Sh2Context* c) {
  TestBus* b = BusOf(c);
  uint32_t v = 0;
  // A read at an unexpected address gets 0 and still uses up its entry. Nothing fails here; the
  // logged address shows the mismatch later.
  if (b->nextRead < b->expectedReads.size() && b->expectedReads[b->nextRead].address == a)
    v = b->expectedReads[b->nextRead].value;
  ++b->nextRead;
  b->seen.push_back({false, a, v});
  return v;
}
void BusWrite(uint32_t a, uint32_t d, Sh2Context* c) { BusOf(c)->seen.push_back({true, a, d}); }
uint32_t BusReadB(uint32_t a, Sh2Context* c) { return BusRead(a, c) & 0xFF; }
uint32_t BusReadW(uint32_t a, Sh2Context* c) { return BusRead(a, c) & 0xFFFF; }
void BusWriteB(uint32_t a, uint32_t d, Sh2Context* c) { BusWrite(a, d & 0xFF, c); }
void BusWriteW(uint32_t a, uint32_t d, Sh2Context* c) { BusWrite(a, d & 0xFFFF, c); }

// The whole 32-bit address space as one fetch region, backed by reserved
// memory whose pages come into being when touched.
class SparseSpace {
 public:
  // On failure base_ stays null, and the test checks base() before it uses the space.
  SparseSpace() {
    void* p = mmap(nullptr, size_t{1} << 32, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  }
  ~SparseSpace() {
    if (base_) munmap(base_, size_t{1} << 32);
  }
  uint8_t* base() { return base_; }
  void Put(uint32_t a, uint8_t v) {
    if (!touched_.count(a)) touched_[a] = 0;
    base_[a] = v;
  }
  bool Has(uint32_t a) const { return touched_.count(a) != 0; }
  uint8_t Get(uint32_t a) const { return base_[a]; }
  // Zeroes just the bytes that Put wrote, so starting a new record does not walk 4 GB. Writes made
  // directly through base() would survive it.
  void Clear() {
    for (auto& t : touched_) base_[t.first] = 0;
    touched_.clear();
  }

 private:
  uint8_t* base_ = nullptr;
  std::map<uint32_t, uint8_t> touched_;
};

// ---- Documented differences from the reference ----
// Every test that a row's condition selects may differ from the reference;
// every other test must match it exactly.
struct Deviation {
  // Matched as a prefix of the data file's name, so it has to be the encoding pattern that the
  // name starts with.
  const char* file;
  const char* reason;
  std::function<bool(const Record&)> applies;
};

const std::vector<Deviation>& Deviations() {
  static const std::vector<Deviation> table = {
      {"0011nnnnmmmm0100",
       "DIV1 Rn,Rn with one register twice: the reference takes the divisor after Rn was shifted; "
       "this core reads both operands before writing, as the processor manual's operation does",
       [](const Record& r) { return ((r.opcodes[1] >> 8) & 15) == ((r.opcodes[1] >> 4) & 15); }},
  };
  return table;
}

// Tells whether one single step will run two instructions, the branch and its slot. The
// conditional forms depend on T before the branch: 0x8D04 counts as taken with T set and as a
// plain instruction with T clear.
bool IsDelayedTaken(uint32_t op, uint8_t t) {
  if ((op & 0xF000) == 0xA000 || (op & 0xF000) == 0xB000) return true;   // BRA, BSR
  if ((op & 0xF0FF) == 0x0023 || (op & 0xF0FF) == 0x0003) return true;   // BRAF, BSRF
  if ((op & 0xF0FF) == 0x402B || (op & 0xF0FF) == 0x400B) return true;   // JMP, JSR
  if (op == 0x000B || op == 0x002B) return true;                         // RTS, RTE
  if ((op & 0xFF00) == 0x8D00) return t != 0;                            // BT/S
  if ((op & 0xFF00) == 0x8F00) return t == 0;                            // BF/S
  return false;
}

struct Outcome {
  bool pass = true;
  std::string why;
};

// Runs one record on a freshly initialised context and compares the result. Checks go on after a
// failure, but the outcome keeps the first reason, so the order of the checks decides what is
// reported.
Outcome RunOne(const std::string& file, const Record& rec, SparseSpace& space, Sh2Context& c) {
  Outcome out;
  auto fail = [&](const std::string& s) {
    if (out.pass) out.why = s;
    out.pass = false;
  };
  const uint32_t op = rec.opcodes[1];
  const bool pcLiteral = (op & 0xF000) == 0x9000 || (op & 0xF000) == 0xD000;
  const bool ldcSr = file.rfind("0100mmmm00001110", 0) == 0 || file.rfind("0100mmmm00000111", 0) == 0;
  const bool stcSr = file.rfind("0000nnnn00000010", 0) == 0;
  const bool stcmSr = file.rfind("0100nnnn00000011", 0) == 0;
  const bool sleep = file.rfind("0000000000011011", 0) == 0;

  // Code: the recorded instruction words at their fetch addresses.
  space.Clear();
  // The high byte goes to the lower address, as the fetch region holds guest memory in big-endian
  // order. Code is placed before the literals so that the overlap test below can see it.
  for (const Step& s : rec.steps) {
    space.Put(s.fetchAddr, static_cast<uint8_t>(s.fetchVal >> 8));
    space.Put(s.fetchAddr + 1, static_cast<uint8_t>(s.fetchVal));
  }
  TestBus bus;
  for (const Step& s : rec.steps) {
    if (s.actions & 1) {
      if (pcLiteral) {
        // PC-relative literals are read from the code's memory, not the bus.
        int size = (op & 0xF000) == 0x9000 ? 2 : 4;
        for (int i = 0; i < size; ++i) {
          uint32_t a = s.readAddr + i;
          // Splits the value high byte first: a word 0x1234 gives 0x12 at the address and 0x34
          // after it.
          uint8_t v = static_cast<uint8_t>(s.readVal >> (8 * (size - 1 - i)));
          if (space.Has(a) && space.Get(a) != v) fail("literal overlaps the code");
          space.Put(a, v);
        }
      } else {
        bus.expectedReads.push_back({false, s.readAddr, static_cast<uint32_t>(s.readVal)});
      }
    }
  }

  // The context is shared by all records, so each run sets up the handlers, bus, fetch region and
  // registers again before executing. BusUser points to a local and is valid just until this
  // function returns.
  Sh2Init(&c, 0);
  for (int i = 0; i < 256; ++i) {
    c.ReadByteHandlers[i] = BusReadB;
    c.ReadWordHandlers[i] = BusReadW;
    c.ReadLongHandlers[i] = BusRead;
    c.WriteByteHandlers[i] = BusWriteB;
    c.WriteWordHandlers[i] = BusWriteW;
    c.WriteLongHandlers[i] = BusWrite;
  }
  c.BusUser = &bus;
  Sh2SetFetchRegion(&c, 0, 0, 0xFFFFFFFF, space.base());
  Sh2SetFetchEnd(&c, 1);
  for (int i = 0; i < 16; ++i) c.R[i] = rec.initial[i];
  Sh2SetGbr(&c, rec.initial[kGbr]);
  Sh2SetVbr(&c, rec.initial[kVbr]);
  Sh2SetMach(&c, rec.initial[kMach]);
  Sh2SetMacl(&c, rec.initial[kMacl]);
  Sh2SetPr(&c, rec.initial[kPr]);
  // Keeps the SR bits that an SH2 has: T, S, the interrupt mask, Q and M. A recorded 0x700000F1
  // becomes 0xF1.
  Sh2SetSr(&c, rec.initial[kSr] & 0x3F3);
  // The core's PC stands 4 past the next instruction, hence the + 4 here and the - 4 wherever it
  // is read back.
  Sh2SetPc(&c, rec.initial[kPc] + 4);

  int executed = 0;
  while (executed < 4 && !(c.Status & (kSh2Sleeping | kSh2Halted | kSh2OutsideFetch))) {
    uint32_t at = Sh2GetPc(&c) - 4;
    uint32_t word = (static_cast<uint32_t>(space.base()[at]) << 8) | space.base()[at + 1];
    // Must be read before Sh2Exec, which moves the PC and may change T.
    bool twice = IsDelayedTaken(word, c.SrT);
    // Sh2Exec runs up to an odometer total, so without the clear a target of 1 would already be
    // reached after the first step.
    Sh2ClearOdometer(&c);
    if (Sh2Exec(&c, 1) != 0) {
      fail("Sh2Exec refused to run");
      break;
    }
    executed += twice ? 2 : 1;
  }
  // Sleeping is not a failure, since SLEEP is itself one of the tested instructions.
  if (c.Status & (kSh2Halted | kSh2OutsideFetch)) fail("CPU stopped");

  // Expected registers, with the single-bank and SR rules applied.
  uint32_t want[16];
  for (int i = 0; i < 16; ++i) want[i] = rec.final_[i];
  // Bit 29 switches register banks in the reference, so its trailing ADD R1,R1 worked on the other
  // bank. With a single bank the old registers stay in use and the ADD doubles R1: 5 at index 17
  // means 10 is expected here.
  if (ldcSr && ((rec.initial[kSr] ^ rec.final_[kSr]) & (1u << 29))) {
    for (int i = 0; i < 8; ++i) want[i] = rec.final_[16 + i];
    want[1] = rec.final_[17] * 2;
  }
  if (stcSr) {
    uint32_t n = (op >> 8) & 15;
    // The stored SR has just the SH2 bits, and the trailing ADD doubles it when the target is R1:
    // 0xF1 is expected as 0x1E2.
    want[n] = (rec.initial[kSr] & 0x3F3) * (n == 1 ? 2 : 1);
  }
  char buf[160];
  for (int i = 0; i < 16; ++i) {
    if (c.R[i] != want[i]) {
      std::snprintf(buf, sizeof buf, "R%d %08X, expected %08X", i, c.R[i], want[i]);
      fail(buf);
    }
  }
  auto check = [&](const char* name, uint32_t got, uint32_t exp) {
    if (got != exp) {
      std::snprintf(buf, sizeof buf, "%s %08X, expected %08X", name, got, exp);
      fail(buf);
    }
  };
  // SLEEP leaves the loop early, so its PC is not compared.
  if (!sleep) check("PC", Sh2GetPc(&c) - 4, rec.final_[kPc]);
  check("GBR", Sh2GetGbr(&c), rec.final_[kGbr]);
  check("VBR", Sh2GetVbr(&c), rec.final_[kVbr]);
  check("MACH", Sh2GetMach(&c), rec.final_[kMach]);
  check("MACL", Sh2GetMacl(&c), rec.final_[kMacl]);
  check("PR", Sh2GetPr(&c), rec.final_[kPr]);
  check("SR", Sh2GetSr(&c), rec.final_[kSr] & 0x3F3);

  // Data accesses, in order: the reads and writes of the steps.
  std::vector<Access> want_acc;
  for (const Step& s : rec.steps) {
    // Literal reads are left out because they are served from the fetch region and never reach the
    // bus.
    if ((s.actions & 1) && !pcLiteral) want_acc.push_back({false, s.readAddr, static_cast<uint32_t>(s.readVal)});
    if (s.actions & 2) {
      uint32_t v = static_cast<uint32_t>(s.writeVal);
      want_acc.push_back({true, s.writeAddr, stcmSr ? (v & 0x3F3) : v});
    }
  }
  // The counts have to agree before the loop below may index both lists together.
  if (bus.seen.size() != want_acc.size()) {
    std::snprintf(buf, sizeof buf, "%zu data accesses, expected %zu", bus.seen.size(), want_acc.size());
    fail(buf);
  } else {
    for (size_t i = 0; i < want_acc.size(); ++i) {
      const Access& g = bus.seen[i];
      const Access& w = want_acc[i];
      // Values are compared for writes alone; a read's value came from the record through the bus,
      // so its address is what matters.
      if (g.write != w.write || g.address != w.address || (g.write && g.value != w.value)) {
        std::snprintf(buf, sizeof buf, "access %zu: %s %08X=%08X, expected %s %08X=%08X", i, g.write ? "write" : "read",
                      g.address, g.value, w.write ? "write" : "read", w.address, w.value);
        fail(buf);
      }
    }
  }
  return out;
}

TEST(Sh2SingleStep, EveryRecordMatchesTheReferenceOrAListedDeviation) {
  KIVO_REQUIRE_DATA("sh4");
  auto files = kivo_test::DataFiles("sh4", {".bin"});
  ASSERT_FALSE(files.empty()) << "no test files in the sh4 folder";
  SparseSpace space;
  if (!space.base()) GTEST_SKIP() << "could not reserve 4 GB of address space for the fetch region";
  static Sh2Context c;

  int total = 0, passed = 0, deviating = 0;
  std::map<std::string, int> deviationCounts;
  for (const auto& path : files) {
    std::string file = path.filename().string();
    auto records = ParseRecords(kivo_test::ReadFileBytes(path));
    EXPECT_FALSE(records.empty()) << file;
    int shown = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& rec = records[i];
      ++total;
      Outcome o = RunOne(file, rec, space, c);
      const Deviation* dev = nullptr;
      // A listed deviation excuses a failure but does not demand one: a selected record that
      // matches the reference still counts as passed.
      for (const Deviation& d : Deviations())
        if (file.rfind(d.file, 0) == 0 && d.applies(rec)) dev = &d;
      if (o.pass) {
        ++passed;
      } else if (dev) {
        ++deviating;
        ++deviationCounts[dev->file];
      } else if (shown++ < 3) {
        ADD_FAILURE() << file << " test " << i << " (opcode " << std::hex << rec.opcodes[1] << "): " << o.why;
      } else {
        ADD_FAILURE() << file << " test " << i;
      }
    }
  }
  std::printf("single-step records: %d, matching %d, listed deviations %d\n", total, passed, deviating);
  for (const Deviation& d : Deviations())
    std::printf("  %s: %d test(s) differ: %s\n", d.file, deviationCounts[d.file], d.reason);
}

}  // namespace
