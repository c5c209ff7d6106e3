// The CD part of the state block on a running CD machine: its fixed places,
// build -> import -> build, exact replay after a load (also in the middle of
// a data transfer, a stamp operation and a word-RAM hand-over), the 1M
// layout, refused blocks and the backup RAM that a state carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/start.h"
#include "core/system.h"
#include "host/update.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_image.h"
#include "segacd/cd_toc.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cd_state.h"
#include "segacd/cdc.h"
#include "segacd/segacd.h"
#include "segacd/cdd.h"
#include "segacd/pcm.h"
#include "segacd/stamp.h"
#include "segacd/sub68k.h"
#include "sound/sound.h"
#include "support/shell/cd_machine.h"
#include "support/shell/line_timing_check.h"
#include "support/shell/state_machine.h"
#include "tests/core/temp_dir.h"

namespace fs = std::filesystem;
namespace cl = cd_state_layout;
namespace sl = state_layout;

namespace {

// Places from state_layout count from the start of the block and places from cd_state_layout from
// the start of its CD part, so a read of a CD field adds kCd to the cl:: place. Leaving it out
// would read the Genesis part, still in range and without any error.
constexpr size_t kCd = sl::kGenesisPartSize;  // where the CD part starts

// Puts the value together byte by byte, so the result doesn't depend on the byte order of the
// host: 64 00 00 00 gives 100. Each byte is widened before its shift, which keeps a top byte of
// 0x80 or more out of the sign bit of an int. Nothing checks the range: at + 3 has to lie inside
// the block.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

class CdState : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body but still call TearDown, so CloseRom also
  // runs after a start that failed.
  void SetUp() override {
    state_test::InitOnce();
    ASSERT_EQ(cd_machine::Start(state_test::TempFolder()), 1) << ::CdStartError;
  }
  void TearDown() override { CloseRom(); }
  // Runs the frames from up to from + count - 1: Run(0, 100) ends with frame 99 and leaves
  // FrameCount at 100. Callers go on with the next number, since a replay must give RunFrame the
  // same numbers as the first run.
  void Run(uint32_t from, uint32_t count) {
    for (uint32_t n = from; n < from + count; ++n) cd_machine::RunFrame(n);
  }
  // Runs frame by frame (at most limit frames) until done() holds at a frame
  // boundary; the frame number reached.
  uint32_t RunUntil(uint32_t from, uint32_t limit, const std::function<bool()>& done) {
    // The condition is asked before each frame, so a moment that already holds returns from
    // without running anything.
    for (uint32_t n = from; n < from + limit; ++n) {
      if (done()) return n;
      cd_machine::RunFrame(n);
    }
    // This failure doesn't stop the test: the caller goes on from the frame reached, and the
    // message stands beside its SCOPED_TRACE name.
    ADD_FAILURE() << "the moment was not reached in " << limit << " frames";
    return from + limit;
  }
  // One hash per frame rather than one at the end lets a replay that drifts be pinned to the first
  // frame that differs.
  std::vector<uint64_t> Hashes(uint32_t from, uint32_t count) {
    std::vector<uint64_t> h;
    for (uint32_t n = from; n < from + count; ++n) {
      cd_machine::RunFrame(n);
      h.push_back(cd_machine::FrameHash());
    }
    return h;
  }
  // Saves at frame n, runs count frames, loads, runs them again: identical.
  void ExpectExactReplay(uint32_t n, uint32_t count) {
    const std::vector<uint8_t> saved = cd_machine::Build();
    const uint32_t frame = FrameCount;
    const std::vector<uint64_t> first = Hashes(n, count);
    // Import returns the number of bytes it took, so success is the full size and 0 is a refusal.
    // An ASSERT in this helper leaves only the helper; the calling test carries on.
    ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size()) << StateImportError;
    EXPECT_EQ(FrameCount, frame);
    // Rebuilding before the replay tells two failures apart: a field that import didn't restore
    // shows here, while state that the block doesn't hold at all shows only in the hashes below.
    EXPECT_EQ(cd_machine::Build(), saved);
    const std::vector<uint64_t> again = Hashes(n, count);
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(again[i], first[i]) << "frame " << n + i;
  }
};

// The numbers are written out instead of taken from the layout constants. A constant that moved
// would move the writer and the reader together, and every round trip would still pass while older
// blocks became unreadable.
TEST_F(CdState, TheCdPartHasItsFixedPlacesAndSize) {
  // The places of the groups, as the format fixes them.
  const struct {
    size_t place, expected;
  } places[] = {
      {cl::kSubPc, 72},           {cl::kSubSr, 80},           {cl::kSubInterrupts, 96},
      {cl::kWordRamMode, 108},    {cl::kPcmChip, 256},        {cl::kPcmChannels, 288},
      {cl::kStampRegisters, 768}, {cl::kComm, 1280},          {cl::kModeBits, 1316},
      {cl::kGateWords, 1320},     {cl::kDriveWords, 1348},    {cl::kProtectPriority, 1364},
      {cl::kWordRamModeAgain, 3840}, {cl::kLed, 3848},        {cl::kPrgRam, 4096},
      {cl::kWordRam, 528384},     {cl::kPcmWaveRam, 790528},  {cl::kDriveInterface, 856064},
      {cl::kDriveNibbles, 856096}, {cl::kCdcState, 856116},   {cl::kCdcBuffer, 856184},
      {cl::kCdAudioWords, 924072}, {cl::kDriveBlock, 924128}, {cl::kDriveInterfaceAgain, 924648},
      {cl::kCommAgain, 924700},   {cl::kBackupRam, 924736},   {cl::kRamCart, 932928},
      {cl::kStampRecord, 998464}, {cl::kStampInternal, 998500}, {cl::kSubRunWords, 998556},
      {cl::kBiosHIntWord, 998600}, {cl::kMp3Words, 998602},   {cl::kMp3Track, 998614},
      {cl::kTrackFlags, 998615},  {cl::kPartSize, 998720},
  };
  for (const auto& p : places) EXPECT_EQ(p.place, p.expected);
  EXPECT_EQ(sl::kCdBlockSize, 1212608u);

  Run(0, 100);
  const std::vector<uint8_t> b = cd_machine::Build();
  // ASSERT rather than EXPECT, because everything below indexes the block at fixed places and
  // would read past a shorter one.
  ASSERT_EQ(b.size(), 1212608u);
  EXPECT_EQ(std::memcmp(b.data(), "KST@", 4), 0);
  EXPECT_EQ(b[80], 9);
  EXPECT_EQ(Le32(b, sl::kFrameCount), 100u);
  // Fields read back from where the format puts them.
  M68kContext sub;
  Sub68kGetState(&sub);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Le32(b, kCd + 4 * i), sub.D[i]);
  EXPECT_EQ(Le32(b, kCd + 72), sub.Pc);
  EXPECT_EQ(b[kCd + 80] | b[kCd + 81] << 8, sub.Sr);
  EXPECT_EQ(Le32(b, kCd + 90), sub.Odometer);
  EXPECT_EQ(Le32(b, kCd + 108), WordRamMode);
  EXPECT_EQ(Le32(b, kCd + 3840), WordRamMode);
  EXPECT_EQ(std::memcmp(&b[kCd + 4096], PrgRam, kPrgRamSize), 0);
  EXPECT_EQ(std::memcmp(&b[kCd + 790528], PcmWaveRam, kPcmWaveRamSize), 0);
  EXPECT_EQ(std::memcmp(&b[kCd + 856184], CdcBuffer, kCdcBufferSize), 0);
  EXPECT_EQ(std::memcmp(&b[kCd + 924736], BackupRam.Internal, kBackupRamSize), 0);
  EXPECT_EQ(std::memcmp(&b[kCd + 998615], CdTrackUsedFlags, 100), 0);
  // Word 7 of the data controller group, at 856116 + 28 = 856144; Pt below is word 10, at 856156.
  EXPECT_EQ(Le32(b, kCd + 856116 + 4 * 7), static_cast<uint32_t>(CdcState.Dbc));
  EXPECT_EQ(Le32(b, kCd + 856116 + 4 * 10), CdcState.Pt);
  EXPECT_EQ(Le32(b, kCd + 1348 + 8), static_cast<uint32_t>(CddState.CurrentLba));
  // The current block is stored twice, at 1348 + 8 = 1356 among the drive words and at 924128 +
  // 512 = 924640 in the drive block. Both copies must match the live value.
  EXPECT_EQ(Le32(b, kCd + 924128 + 512), static_cast<uint32_t>(CddState.CurrentLba));
  EXPECT_EQ(b[kCd + 256 + 4], PcmChip.Enable);
  EXPECT_EQ(b[kCd + 998600] | b[kCd + 998601] << 8, 0xFFFF);  // the H-interrupt vector word as the start left it
  // The groups written twice agree.
  EXPECT_EQ(std::memcmp(&b[kCd + 1280], &b[kCd + 924700], 36), 0);
  // 52 bytes take in the drive interface and the nibbles behind it, 856064 to 856115. The second
  // copy ends at 924700, exactly where the repeated comm group starts.
  EXPECT_EQ(std::memcmp(&b[kCd + 856064], &b[kCd + 924648], 52), 0);
  EXPECT_EQ(std::memcmp(&b[kCd + 768], &b[kCd + 998464], 36), 0);
  // The trailing bytes and an unnamed gap are 0.
  for (size_t i = 998715; i < 998720; ++i) EXPECT_EQ(b[kCd + i], 0) << i;
  // The word RAM mode ends at 108 + 4 = 112 and the next named group, the PCM chip, starts at 256.
  // At the end of the part the 100 track flags run from 998615 to 998714, which leaves five bytes
  // up to 998720.
  for (size_t i = 112; i < 256; ++i) EXPECT_EQ(b[kCd + i], 0) << i;
  // The machine really is busy: the drive plays, sectors were decoded, the
  // sub CPU runs.
  EXPECT_TRUE(CddState.DriveFlags & kDrivePlayFlag);
  // These checks guard the other tests as well: on an idle machine a round trip or a replay could
  // pass without touching the drive, the transfers, the stamp unit or the PCM chip.
  EXPECT_GT(CddState.CurrentLba, 10);
  EXPECT_EQ(SystemFlags.SubCpuRunState, 1);
  EXPECT_TRUE(std::any_of(PrgRam + 0x10000, PrgRam + 0x18000, [](uint8_t v) { return v != 0; }))
      << "no sector reached program RAM by DMA";
  EXPECT_TRUE(std::any_of(PrgRam + 0x20000, PrgRam + 0x20800, [](uint8_t v) { return v != 0; }))
      << "no sector came through the host-data port";
  EXPECT_TRUE(std::any_of(WordRam.Image2M + 0x30000, WordRam.Image2M + 0x38000, [](uint8_t v) { return v != 0; }))
      << "the stamp unit drew nothing";
  EXPECT_TRUE(std::any_of(MixBufferLeft, MixBufferLeft + SamplesPerFrame, [](int32_t v) { return v != 0; }))
      << "the PCM chip is silent";
}

TEST_F(CdState, BuildImportBuildIsByteEqual) {
  for (uint32_t stop : {30u, 97u, 161u}) {
    // The stops must rise, since the count is unsigned and would wrap otherwise. The three rounds
    // run frames 0 to 29, 30 to 96 and 97 to 160, each going on from the state just imported.
    Run(FrameCount, stop - FrameCount);
    const std::vector<uint8_t> b = cd_machine::Build();
    ASSERT_EQ(StateImport(b.data(), b.size()), b.size()) << StateImportError;
    EXPECT_EQ(cd_machine::Build(), b) << "frame " << stop;
  }
}

TEST_F(CdState, ALoadedStateReplaysTheSameFrames) {
  Run(0, 120);
  ExpectExactReplay(120, 150);
}

TEST_F(CdState, ASlotFileReplaysTheSameFrames) {
  Run(0, 90);
  const std::string name = (state_test::TempFolder() / "cd_slot.ks0").string();
  ASSERT_EQ(StateSaveFile(name), 1);
  // A slot file is one byte longer than the bare block, 1212609 bytes here.
  EXPECT_EQ(fs::file_size(name), sl::kCdBlockSize + 1);
  const std::vector<uint64_t> first = Hashes(90, 60);
  ASSERT_EQ(StateLoadFile(name), 1);
  // The first run left the counter at 150, so 90 shows that the load really went back.
  EXPECT_EQ(FrameCount, 90u);
  const std::vector<uint64_t> again = Hashes(90, 60);
  EXPECT_EQ(again, first);
}

// Each moment is looked for from where the last replay ended, so the order of the list is part of
// the test. The last entry also asks for a map position other than 0, because mode 0 alone could
// match before the stamp unit had done any work.
TEST_F(CdState, SavedDuringATransferAStampOperationOrAWordRamHandOver) {
  const struct {
    const char* name;
    std::function<bool()> moment;
  } moments[] = {
      {"data transfer", [] { return (CddState.DriveFlags & kCdcTransferActive) != 0; }},
      {"stamp operation", [] { return (StampGfxState.Control & 0x8000) != 0 && StampGfxState.VDotSize < 200; }},
      {"word RAM with the sub CPU", [] { return WordRamMode == 1; }},
      {"word RAM back with the main CPU", [] { return WordRamMode == 0 && StampGfxState.MapPosition != 0; }},
  };
  uint32_t n = 0;
  for (const auto& m : moments) {
    SCOPED_TRACE(m.name);
    n = RunUntil(n, 400, m.moment);
    ExpectExactReplay(n, 40);
    // The replay ran frames n to n + 39 twice and left the machine behind the last of them, so n +
    // 40 is the next number to run.
    n += 40;
  }
}

TEST_F(CdState, SavedWhileCdAudioPlaysTheMusicGoesOnExactly) {
  // SetUp has already started a machine with the plain disc; it is closed before the disc with
  // audio tracks starts. TearDown then closes this second one.
  CloseRom();
  ASSERT_EQ(cd_machine::StartWithAudio(state_test::TempFolder(), false), 1) << ::CdStartError;
  ASSERT_EQ(CdToc.LastTrack, 2);
  Run(0, 40);
  cd_machine::PlayTrack(2);
  Run(40, 25);
  EXPECT_EQ(CddState.CurrentTrack, 2);
  EXPECT_FALSE(CdDriveControl & kCdDataFlag);
  // The ring holds 4096 samples a side, so this looks at all of it, wherever the write index
  // stands.
  EXPECT_TRUE(std::any_of(CdAudio.Left, CdAudio.Left + 4096, [](int32_t v) { return v != 0; })) << "no CD audio";
  ExpectExactReplay(65, 60);
}

TEST_F(CdState, AnMp3TrackIsDecodedAgainAfterALoadUnlessAMovieRuns) {
  CloseRom();
  const int started = cd_machine::StartWithAudio(state_test::TempFolder(), true);
  // A start that fails without an error text means the encoding tools are absent, and the test is
  // skipped. A failure with a text falls through to the ASSERT below.
  if (started == 0 && ::CdStartError.empty()) GTEST_SKIP() << "sox and lame are needed to make the MP3 track";
  ASSERT_EQ(started, 1) << ::CdStartError;
  ASSERT_EQ(CdToc.LastTrack, 3);
  // The table counts from 0 while the drive counts tracks from 1: entry 2 is track 3.
  // DeleteTrackFile and TrackPcmPath below take the table index too.
  ASSERT_EQ(CdTrackTable[2].Kind, kTrackMp3);
  Run(0, 30);
  cd_machine::PlayTrack(3);
  Run(30, 30);
  EXPECT_EQ(CddState.CurrentTrack, 3);
  EXPECT_TRUE(std::any_of(CdAudio.Left, CdAudio.Left + 4096, [](int32_t v) { return v != 0; })) << "no MP3 audio";
  const std::vector<uint8_t> saved = cd_machine::Build();
  const std::vector<uint64_t> first = Hashes(60, 40);
  // The decoded file goes; a load queues the decode again ...
  WaitTrackDecodes();
  auto drop = [] {
    // The file is closed and its pointer cleared before the deletion, so no later read goes
    // through a dead handle, and a pointer that isn't null afterwards proves a new decode.
    if (CdTrackTable[2].PcmFile) std::fclose(CdTrackTable[2].PcmFile);
    CdTrackTable[2].PcmFile = nullptr;
    DeleteTrackFile(2);
  };
  drop();
  ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size());
  // The decode runs in the background, so the pointer means something only once the queue is
  // empty.
  WaitTrackDecodes();
  EXPECT_NE(CdTrackTable[2].PcmFile, nullptr);
  EXPECT_EQ(Hashes(60, 40), first);
  // ... but not while a movie plays: the drive's reads decode it when needed.
  drop();
  // A movie taken for playback: its header alone.
  std::string movie = (kivo_test::MakeProcessTempDir("kivo_cd_state_") / "header.kmv").string();
  std::vector<uint8_t> header(kMovieHeaderSize, 0);
  std::memcpy(header.data(), "Kivo Movie TESTA", 16);
  header[20] = '6', header[21] = '3';
  // The stream is a temporary that closes at the end of this statement, so the header is on disk
  // before the probe opens it.
  std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), header.size());
  ASSERT_EQ(TheMovie.ProbeForDialog(movie), 0);
  ASSERT_TRUE(TheMovie.AcceptForPlayback());
  ASSERT_EQ(TheMovie.Status(), kMoviePlaying);
  ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size());
  TheMovie.StopAndForget();
  // Waiting here gives a decode queued by mistake the time to finish. Without it the null check
  // could pass merely because the work wasn't done yet.
  WaitTrackDecodes();
  EXPECT_EQ(CdTrackTable[2].PcmFile, nullptr);
  EXPECT_FALSE(fs::exists(TrackPcmPath(2)));
  EXPECT_EQ(Hashes(60, 40), first);
}

TEST_F(CdState, AOneMegabitBlockRestoresIntoTheTwoBanks) {
  Run(0, 20);
  WordRamMode = 2;
  // Setting the mode by hand doesn't move the fetch windows; this call makes them follow it.
  UpdateWordRamFetchRegions();
  for (uint32_t i = 0; i < kWordRam1MSize; ++i) {
    // The two patterns differ at every index, since 7i and 13i + 1 are never both odd or both
    // even. Swapped banks would therefore show at once.
    WordRam.Bank[0][i] = static_cast<uint8_t>(i * 7);
    WordRam.Bank[1][i] = static_cast<uint8_t>(i * 13 + 1);
  }
  std::memset(WordRam.Image2M, 0x5A, kWordRam2MSize);
  const std::vector<uint8_t> b = cd_machine::Build();
  EXPECT_EQ(std::memcmp(&b[kCd + cl::kWordRam], WordRam.Bank[0], kWordRam1MSize), 0);
  EXPECT_EQ(std::memcmp(&b[kCd + cl::kWordRam + kWordRam1MSize], WordRam.Bank[1], kWordRam1MSize), 0);
  const WordRamRecord keep = WordRam;
  // Clearing the memory and the mode makes the load do all the work: a bank or mode that import
  // skipped could not pass by still holding its old value.
  std::memset(&WordRam, 0, sizeof WordRam);
  WordRamMode = 0;
  ASSERT_EQ(StateImport(b.data(), b.size()), b.size()) << StateImportError;
  EXPECT_EQ(WordRamMode, 2u);
  EXPECT_EQ(std::memcmp(WordRam.Bank, keep.Bank, sizeof keep.Bank), 0);
  // The 2M image is not in a 1M block: it stays as it was.
  EXPECT_EQ(WordRam.Image2M[100], 0);
  // The fetch windows follow the loaded mode: the sub CPU's word-RAM window is
  // its 1M bank (bank 1 in mode 2).
  EXPECT_EQ(Sub68kFetchList[1].First, 0x0C0000u);
  // HostOffset is the host address minus the guest address, so adding the guest address of the
  // window gives the first byte of the bank. The sum is unsigned and may wrap on the way.
  EXPECT_EQ(Sub68kFetchList[1].HostOffset + 0x0C0000u, reinterpret_cast<uintptr_t>(WordRam.Bank[1]));
}

TEST_F(CdState, RefusedBlocksSayWhyAndChangeNothing) {
  Run(0, 60);
  const std::vector<uint8_t> good = cd_machine::Build();
  const struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
  } cases[] = {
      {"version 8", [](std::vector<uint8_t>& b) { b[80] = 8; }, "older version"},
      {"no CD part", [](std::vector<uint8_t>& b) { b.resize(sl::kGenesisBlockSize); }, "too short"},
      {"half a CD part", [](std::vector<uint8_t>& b) { b.resize(sl::kGenesisPartSize + 500000); }, "too short"},
      {"word RAM mode 4", [](std::vector<uint8_t>& b) { b[kCd + cl::kWordRamMode] = 4; }, "word RAM mode"},
      {"stamp renderer 24", [](std::vector<uint8_t>& b) { b[kCd + cl::kStampInternal + 12] = 24; }, "stamp renderer"},
      {"track 100", [](std::vector<uint8_t>& b) { b[kCd + cl::kDriveBlock + 9] = 100; }, "tracks above 99"},
      {"MP3 track 200", [](std::vector<uint8_t>& b) { b[kCd + cl::kMp3Track] = 200; }, "MP3 track"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy. The machine needs no reset between cases, because the check
    // at the end of the loop shows that it still equals good.
    std::vector<uint8_t> b = good;
    c.damage(b);
    EXPECT_EQ(StateImport(b.data(), b.size()), 0u);
    EXPECT_NE(StateImportError.find(c.why), std::string::npos) << StateImportError;
    EXPECT_EQ(cd_machine::Build(), good);
  }
}

TEST_F(CdState, LineLengthsNoRegionGivesAreRefused) {
  Run(0, 30);
  // The shared line timing check gets the CD builder and frame runner, so it works on whole CD
  // blocks and on this machine.
  state_test::ExpectHostileLineTimingRefused(cd_machine::Build, [] { cd_machine::RunFrame(0); });
}

// Values out of range in these fields don't refuse the block; import brings them into range, and
// the checks below name the result for each.
TEST_F(CdState, LoadedValuesAreCutToWhatTheChipsKeep) {
  Run(0, 40);
  std::vector<uint8_t> b = cd_machine::Build();
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[kCd + at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(cl::kPcmChip + 8, 0xFFFFFFFF);            // selected channel
  put32(cl::kPcmChip + 12, 0xFFFFFFFF);           // bank
  put32(cl::kPcmChannels + 24, 0xFFFFFFFF);       // channel 0 address
  put32(cl::kCdAudioWords, 0x12345);              // ring write index
  put32(cl::kStampInternal, 0xFFFFFFFF);          // stamp map position
  put32(cl::kDriveBlock + 512, 0x7FFFFFFF);       // current block
  put32(cl::kPcmChip, 0x7FC00000);                // rate factor: NaN
  // Read before the import, because a NaN in the block must leave the running factor in place. A
  // NaN that got through would fail the comparison below, since it equals nothing.
  const float factor = PcmChip.RateFactor;
  ASSERT_EQ(StateImport(b.data(), b.size()), b.size()) << StateImportError;
  EXPECT_EQ(PcmChip.Channel, 7u);
  EXPECT_EQ(PcmChip.Bank, 0xF000u);
  EXPECT_EQ(PcmChip.Channels[0].Address, 0x7FFFFFFu);
  // Only the low 12 bits stay, 0x12345 & 0xFFF = 0x345, which keeps the index inside the ring of
  // 4096.
  EXPECT_EQ(CdAudio.Write, 0x345);
  EXPECT_EQ(StampGfxState.MapPosition, kWordRam2MSize - 1);
  // The last block a disc time can name, 99:59:74: (99 * 60 + 59) * 75 + 74 = 449999, less the 150
  // blocks of lead-in offset.
  EXPECT_EQ(CddState.CurrentLba, 449849);
  EXPECT_EQ(PcmChip.RateFactor, factor);
  Run(40, 10);  // and the machine runs on
}

TEST_F(CdState, AStateCarriesTheBackupRamWhichTheBrmFileThenKeeps) {
  Run(0, 30);
  BackupRam.Internal[0x100] = 0xA5;
  const std::vector<uint8_t> b = cd_machine::Build();
  EXPECT_EQ(b[kCd + cl::kBackupRam + 0x100], 0xA5);
  // A value different from the saved one, so the check after the import can't pass on memory that
  // was never written.
  BackupRam.Internal[0x100] = 0x11;
  ASSERT_EQ(StateImport(b.data(), b.size()), b.size());
  EXPECT_EQ(BackupRam.Internal[0x100], 0xA5);
  // The RAM cartridge goes in as far as the plugged one holds.
  const int plugged = RamCartPlugged, code = RamCartSizeCode;
  RamCartPlugged = 1;
  RamCartSizeCode = 1;  // 16 KB
  // The two settings take effect only through this call, so it follows each change of them below,
  // including the one that puts the old values back.
  RamCartFromSettings();
  EXPECT_EQ(Main68kReadByte(0x400001), 1u);  // the size register
  // The whole buffer is filled, also beyond the 16 KB in use. The 0 at 0x4000 in the block then
  // shows that the size of the cartridge limits the copy, and not that the memory was empty.
  std::memset(BackupRam.Cart, 0x3C, sizeof BackupRam.Cart);
  const std::vector<uint8_t> withCart = cd_machine::Build();
  EXPECT_EQ(withCart[kCd + cl::kRamCart + 0x3FFF], 0x3C);
  EXPECT_EQ(withCart[kCd + cl::kRamCart + 0x4000], 0);
  std::memset(BackupRam.Cart, 0, sizeof BackupRam.Cart);
  ASSERT_EQ(StateImport(withCart.data(), withCart.size()), withCart.size());
  EXPECT_EQ(BackupRam.Cart[0x3FFF], 0x3C);
  EXPECT_EQ(BackupRam.Cart[0x4000], 0);
  RamCartPlugged = 0;
  RamCartFromSettings();
  EXPECT_EQ(cd_machine::Build()[kCd + cl::kRamCart], 0) << "no cartridge, no cartridge bytes";
  RamCartPlugged = plugged;
  RamCartSizeCode = code;
  RamCartFromSettings();
  // Loads the first block again so that the 0xA5 expected in the file comes from a state.
  ASSERT_EQ(StateImport(b.data(), b.size()), b.size());
  // Closing the game writes the backup RAM, as loaded, to its .brm file.
  const std::string brm = BramFileName();
  CloseRom();
  std::ifstream f(brm, std::ios::binary);
  // The empty braces are the end-of-stream iterator, so the whole file is read. A file that
  // couldn't be opened gives an empty vector, which the size check stops before the byte at 0x100
  // is read.
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), {});
  ASSERT_GE(file.size(), kBackupRamSize);
  EXPECT_EQ(file[0x100], 0xA5);
}

}  // namespace
