// Runs every 68000 single-step file of the data folder on the test instances
// (main-CPU options and CD sub-CPU options, flat 16 MB bus) and reports pass
// and fail counts per file.
//
// Environment:
//   KIVO_M68K_FILTER=text   only files whose name contains text (e.g. "MOVE.b")
//   KIVO_M68K_VERBOSE=n     print the first n failures of each file in detail
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "cpu/m68k/core.h"
#include "cpu/m68k/test_instance.h"
#include "deviations.h"
#include "single_step.h"
#include "support/data.h"

using namespace m68k;
using namespace m68k_single_step;

namespace {

// Each test of the file is counted in exactly one of the five numbers. An unreadable file sets
// fail to 1 with no test run, so it cannot pass as an empty one.
struct FileResult {
  std::string file;
  int pass = 0, fail = 0, addressError = 0, deviationSkip = 0, notBuilt = 0;
  std::vector<std::string> details;
};

std::vector<uint32_t> g_written;
// Keyed by the rule's address, so Deviations() has to hand out the same lasting objects on each
// call for the counts to be found again.
std::map<const Deviation*, int> g_ruleHits;  // word addresses written by the bus during a test

// The sub instance's state where a trace exception starts (its vector read).
struct TraceSnapshot {
  bool taken = false;
  uint32_t d[8], a[8], otherSp, pc, sr, cycles;
  std::vector<uint32_t> frameWrites;  // word addresses the exception frame wrote
};
TraceSnapshot g_trace;
bool g_watchTrace = false;

// Bus callback of RunOne. Reading vector 9 at 9 * 4 = 0x24 marks the start of a trace exception,
// and the first such read freezes the state the instruction left; writes that come after it are
// kept as the exception's frame.
void RecordBusWrite(char kind, int size, uint32_t address, uint32_t) {
  if (kind == 'w') {
    g_written.push_back(address & 0xFFFFFEu);
    if (g_trace.taken) g_trace.frameWrites.push_back(address & 0xFFFFFEu);
  }
  if (g_watchTrace && !g_trace.taken && kind == 'r' && size == 2 && (address & 0xFFFFFFu) == 0x24) {
    using Sub = TestSubTraits;
    // The snapshot reads the sub instance directly, so kTraceFollows only makes sense for tests
    // run on that instance.
    const M68kContext& c = gCore<Sub>.ctx;
    g_trace.taken = true;
    for (int i = 0; i < 8; ++i) g_trace.d[i] = c.D[i], g_trace.a[i] = c.A[i];
    g_trace.otherSp = c.OtherSp;
    g_trace.pc = gCore<Sub>.pc;
    g_trace.sr = CurrentSr<Sub>();
    g_trace.cycles = TestSubCpu().ReadOdometer();
  }
}

// Cuts at ".json" and not at the first dot, so "MOVE.b.json.bin" gives "MOVE.b".
std::string BaseName(const std::string& file) {
  const size_t dot = file.find(".json");
  return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// Runs one test; returns "" on a pass, else what differed.
std::string RunOne(const M68kTestCpu& cpu, const TestCase& t, const std::vector<const Deviation*>& rules) {
  M68kContext& c = *cpu.Context;
  SetUpTestContext(c);
  const CpuState& in = t.initial;
  for (int i = 0; i < 8; ++i) c.D[i] = in.d[i];
  for (int i = 0; i < 7; ++i) c.A[i] = in.a[i];
  // Bit 13 of SR picks the stack that A7 stands for: with SR 0x2700, A7 takes ssp and OtherSp
  // takes usp; with 0x0700 it is the other way round.
  const bool s = (in.sr & 0x2000u) != 0;
  c.A[7] = s ? in.ssp : in.usp;
  c.OtherSp = s ? in.usp : in.ssp;
  c.Sr = static_cast<uint16_t>(in.sr);
  // The recorded PC runs 4 bytes ahead, past the two prefetched words, so a recorded 0xC04 starts
  // the core at 0xC00. The comparison below adds the 4 back.
  c.Pc = in.pc - 4;
  for (const auto& [a, w] : in.memory) TestPoke16(a, w);

  bool traceFollows = false;
  for (const Deviation* d : rules) traceFollows |= d->action == Action::kTraceFollows;
  g_written.clear();
  // The snapshot must be cleared here, since a leftover taken flag would block the new one and the
  // previous test's state would be compared.
  g_trace = {};
  g_watchTrace = traceFollows;
  TestCallbacks = {};
  TestCallbacks.BusAccess = &RecordBusWrite;
  const uint32_t code = cpu.Run(1);
  uint32_t cycles = c.Odometer;
  TestCallbacks = {};
  g_watchTrace = false;

  // A traced instruction: check the trace exception, then compare the state
  // it started from. An instruction that took an exception of its own is not
  // traced (its entry clears the trace), and then nothing is snapshot.
  std::ostringstream traceDiff;
  // Saved because the comparison below works on the context itself, which is overwritten with the
  // snapshot after a trace; these values are put back at the end.
  uint32_t finalD[8], finalA[8], finalOtherSp = c.OtherSp, finalPc = c.Pc, finalSr = c.Sr;
  for (int i = 0; i < 8; ++i) finalD[i] = c.D[i], finalA[i] = c.A[i];
  if (g_trace.taken) {
    const uint32_t frame = c.A[7] & 0xFFFFFEu;  // the flat bus moves words at even addresses
    if (TestPeek16(frame) != (g_trace.sr & 0xFFFF) || TestPeek32(frame + 2) != g_trace.pc)
      traceDiff << " trace frame " << Hex(TestPeek16(frame)) << "/" << Hex(TestPeek32(frame + 2));
    // Counted from the vector read, so the exception's full 34 cycles must be charged after it: a
    // snapshot at 8 needs an end at 42.
    if (cycles - g_trace.cycles != 34) traceDiff << " trace cycles " << (cycles - g_trace.cycles);
    // Entry must leave S set and T clear: 0x2700 passes, 0xA700 does not.
    if ((c.Sr & 0xA000u) != 0x2000u) traceDiff << " trace SR " << Hex(c.Sr);
    for (int i = 0; i < 8; ++i) c.D[i] = g_trace.d[i], c.A[i] = g_trace.a[i];
    c.OtherSp = g_trace.otherSp;
    c.Pc = g_trace.pc;
    c.Sr = static_cast<uint16_t>(g_trace.sr);
    cycles = g_trace.cycles;
  }

  uint32_t srMask = 0xFFFF;
  bool checkCycles = true, checkMemory = true;
  uint32_t expectedCycles = t.cycles;
  // Rules add up: SR masks combine, and one kIgnoreCycles turns the check off whatever the order,
  // while of several kCycles rules the last one sets the expected number.
  for (const Deviation* d : rules) {
    switch (d->action) {
      case Action::kMaskSr: srMask &= ~d->mask; break;
      case Action::kIgnoreCycles: checkCycles = false; break;
      case Action::kCycles: expectedCycles = static_cast<uint32_t>(d->cycles(TestView{t, t.Opcode()})); break;
      case Action::kIgnoreMemory: checkMemory = false; break;
      case Action::kSkip: break;
      case Action::kTraceFollows: break;
    }
  }

  std::ostringstream diff;
  const CpuState& out = t.final;
  for (int i = 0; i < 8; ++i)
    if (c.D[i] != out.d[i]) diff << " D" << i << "=" << Hex(c.D[i]) << " want " << Hex(out.d[i]);
  for (int i = 0; i < 7; ++i)
    if (c.A[i] != out.a[i]) diff << " A" << i << "=" << Hex(c.A[i]) << " want " << Hex(out.a[i]);
  const bool fs = (c.Sr & 0x2000u) != 0;
  const uint32_t usp = fs ? c.OtherSp : c.A[7], ssp = fs ? c.A[7] : c.OtherSp;
  if (usp != out.usp) diff << " USP=" << Hex(usp) << " want " << Hex(out.usp);
  if (ssp != out.ssp) diff << " SSP=" << Hex(ssp) << " want " << Hex(out.ssp);
  if ((c.Sr & srMask) != (out.sr & srMask)) diff << " SR=" << Hex(c.Sr) << " want " << Hex(out.sr);
  // The PC is compared on its 24 address bits.
  if (((c.Pc + 4) & 0xFFFFFFu) != (out.pc & 0xFFFFFFu)) diff << " PC=" << Hex(c.Pc + 4) << " want " << Hex(out.pc);
  if (checkCycles && cycles != expectedCycles) diff << " cycles=" << cycles << " want " << expectedCycles;
  if (code != M68K_RUN_SLICE_OUT && code != M68K_RUN_STOPPED) diff << " run code " << Hex(code);
  if (checkMemory) {
    for (const auto& [a, w] : out.memory) {
      uint32_t got = TestPeek16(a), want = w;
      // A masked SR bit also masks the SR word an exception stacked.
      if (srMask != 0xFFFF && a == ((ssp) & 0xFFFFFEu)) got &= srMask, want &= srMask;
      // The trace frame is pushed after the recorded final state and may overwrite words listed
      // there: with SSP at 0x800 it covers 0x7FA to 0x7FF. Those words are excused here; the
      // frame's own content was checked above.
      bool frameWord = false;
      for (uint32_t f : g_trace.frameWrites) frameWord |= f == a;
      if (got != want && !frameWord) diff << " [" << Hex(a) << "]=" << Hex(TestPeek16(a)) << " want " << Hex(w);
    }
  }
  diff << traceDiff.str();
  if (g_trace.taken) {
    for (int i = 0; i < 8; ++i) c.D[i] = finalD[i], c.A[i] = finalA[i];
    c.OtherSp = finalOtherSp, c.Pc = finalPc, c.Sr = static_cast<uint16_t>(finalSr);
  }
  // Clear what the test touched for the next one.
  for (const auto& [a, w] : in.memory) TestPoke16(a, 0);
  for (const auto& [a, w] : out.memory) TestPoke16(a, 0);
  // Covers writes outside both lists, such as the trace frame. The clearing has to wait until diff
  // is built, because that reads the same memory.
  for (uint32_t a : g_written) TestPoke16(a, 0);
  return diff.str();
}

bool RuleHolds(const Deviation& d, Instance instance) {
  return d.instance == Instance::kBoth || d.instance == instance;
}

// Picks rules in two steps: file name and instance once per file, then opcode and predicate per
// test. The instance argument only selects rules and has to match cpu.
FileResult RunFile(const M68kTestCpu& cpu, Instance instance, const std::filesystem::path& path, int verbose) {
  FileResult r;
  r.file = path.filename().string();
  std::vector<TestCase> tests;
  std::string error;
  if (!ReadTestFile(kivo_test::ReadFileBytes(path), tests, error)) {
    r.fail = 1;
    r.details.push_back("unreadable: " + error);
    return r;
  }
  const std::string base = BaseName(r.file);
  std::vector<const Deviation*> fileRules;
  for (const Deviation& d : Deviations())
    if ((base == d.file || std::string(d.file) == "*") && RuleHolds(d, instance)) fileRules.push_back(&d);
  const DecodeMap& map = *cpu.Decode;
  for (const TestCase& t : tests) {
    const uint16_t op = t.Opcode();
    // The order of these checks decides the count: an unbuilt opcode is never counted as an
    // address error, and neither kind reaches the rules or their hit counts.
    if (map.family[op] == kFamilyNotBuilt) {
      ++r.notBuilt;
      continue;
    }
    if (t.RaisesAddressError()) {
      ++r.addressError;
      continue;
    }
    std::vector<const Deviation*> rules;
    bool skip = false;
    for (const Deviation* d : fileRules) {
      // With mask F000 and value 1000, opcode 0x1234 gives 0x1000 and matches; mask and value 0
      // match every opcode.
      if ((op & d->opMask) != d->opValue) continue;
      if (d->applies && !d->applies(TestView{t, op})) continue;
      // Only a flag, so that the other matching rules are still counted as hits.
      if (d->action == Action::kSkip) skip = true;
      rules.push_back(d);
      ++g_ruleHits[d];
    }
    if (skip) {
      ++r.deviationSkip;
      continue;
    }
    const std::string diff = RunOne(cpu, t, rules);
    if (diff.empty()) {
      ++r.pass;
    } else {
      ++r.fail;
      if (static_cast<int>(r.details.size()) < verbose) r.details.push_back(t.name + ":" + diff);
    }
  }
  return r;
}

void RunEveryFile(const M68kTestCpu& cpu, Instance instance) {
  cpu.Init();
  // Both tests below share this map; without clearing, the second list would include the first
  // run's hits.
  g_ruleHits.clear();
  const char* filter = std::getenv("KIVO_M68K_FILTER");
  const char* verboseEnv = std::getenv("KIVO_M68K_VERBOSE");
  const int verbose = verboseEnv ? std::atoi(verboseEnv) : 3;
  const auto files = kivo_test::DataFiles("m68000", {".json.bin"});
  ASSERT_FALSE(files.empty()) << "no single-step files in " << kivo_test::DataSubdir("m68000");
  int files_run = 0, total_pass = 0, total_fail = 0;
  std::printf("%-22s %6s %6s %8s %8s %9s  %s\n", "file", "pass", "fail", "addr-err", "deviat.", "not-built",
              "status");
  for (const auto& path : files) {
    if (filter && path.filename().string().find(filter) == std::string::npos) continue;
    const FileResult r = RunFile(cpu, instance, path, verbose);
    ++files_run;
    total_pass += r.pass;
    total_fail += r.fail;
    // A file with address errors or skips alone still counts as built. For example, 8000 passes
    // and 65 unbuilt tests give "partly built", while a single failure turns either status into
    // FAIL.
    const bool built = r.pass + r.fail > 0 || r.addressError + r.deviationSkip > 0;
    const char* status = r.fail ? "FAIL" : built ? (r.notBuilt ? "partly built" : "ok") : "not built";
    std::printf("%-22s %6d %6d %8d %8d %9d  %s\n", r.file.c_str(), r.pass, r.fail, r.addressError,
                r.deviationSkip, r.notBuilt, status);
    for (const auto& d : r.details) std::printf("    %s\n", d.c_str());
    EXPECT_EQ(r.fail, 0) << r.file;
  }
  std::printf("%d files, %d passed, %d failed\n", files_run, total_pass, total_fail);
  std::printf("\nDeviations from the recorded chip (tests each rule applied to):\n");
  // A rule that matched nothing is listed too, as 0, because indexing the map creates the entry.
  for (const Deviation& d : Deviations())
    if (RuleHolds(d, instance))
      std::printf("  %-10s %04X/%04X %6d %-4s %s\n", d.file, d.opValue, d.opMask, g_ruleHits[&d],
                  d.instance == Instance::kBoth ? "both" : d.instance == Instance::kMain ? "main" : "sub", d.rule);
}

}  // namespace

TEST(M68kSingleStep, EveryFile) {
  KIVO_REQUIRE_DATA("m68000");
  RunEveryFile(TestCpu(), Instance::kMain);
}

// The same files on the CD sub CPU's options: long -(An) operands and pushes
// high word first, TAS written back, trace, the mask-and-vector interrupts.
TEST(M68kSingleStep, EveryFileOnSubOptions) {
  KIVO_REQUIRE_DATA("m68000");
  RunEveryFile(TestSubCpu(), Instance::kSub);
}
