// A CD game from its boot to its end: the test boot ROM (assembled from
// asm/) through Kivo's CD start with the test disc as an ISO image and as a
// BIN with a cue sheet and audio tracks. The disc's programs read sectors
// through the drive and the data controller, exchange words and interrupts
// between the CPUs, run the stamp unit, play the PCM chip and a CD audio
// track; their results are checked here against the disc's contents and
// against references computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/temp_dir.h"
#include "rerecord/rerecord.h"
#include "cpu/m68k/m68k.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_image.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"
#include "segacd/sub68k.h"
#include "segacd/cd_drive.h"
#include "sound/sound.h"
#include "support/fake_cd_drive.h"
#include "test_disc.h"
#include "test_disc_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace test_disc;

constexpr uint32_t kIpResults = 0xFFF000;  // the initial program's results (main CPU)
constexpr uint32_t kSpResults = 0x10000;   // the sub program's results (program RAM)
constexpr int kFrameLimit = 600;

uint32_t SubWordAt(uint32_t a) { return HostWord(PrgRam, kPrgRamSize - 1, a); }
uint32_t SubLongAt(uint32_t a) { return SubWordAt(a) << 16 | SubWordAt(a + 2); }
uint8_t ImageByte(uint32_t o) { return WordRam.Image2M[o ^ 1]; }
constexpr uint16_t Tag(char a, char b) { return static_cast<uint16_t>(a << 8 | b); }

// The block's header as the data controller gives it: its time (decimal
// digits, 150 blocks in) and mode 1.
uint32_t Header(int block) {
  const int f = block + 150;
  return uint32_t(Bcd(f / 4500)) << 24 | uint32_t(Bcd(f / 75 % 60)) << 16 | uint32_t(Bcd(f % 75)) << 8 | 1;
}

// What a run saw of the sound while the programs played.
struct Heard {
  int frames = 0;
  std::set<int32_t> pcmLeft, pcmRight;  // sample values in frames with the PCM channel on
  std::set<int32_t> cdLeft, cdRight;    // sample values in frames of CD audio
  int pcmFrames = 0, cdFrames = 0;
};

class CdBoot : public TestDiscFixture {
 protected:
  void SetUp() override {
    SetUpDisc("kivo_cdboot_");
    if (IsSkipped()) return;
    disc_ = Build(images_);
  }

  // Runs frames until the initial program says the sub program has ended.
  Heard Run() {
    Heard h;
    for (; h.frames < kFrameLimit && Main68kReadWord(kIpResults + 10) != Tag('D', 'N'); ++h.frames) {
      FrameNoRender();
      const uint16_t stage = CdGateMainRegs.Status[3];
      const int n = std::clamp(SamplesPerFrame, 0, kMixBufferSamples);
      if (stage == Tag('P', 'C')) {
        ++h.pcmFrames;
        h.pcmLeft.insert(MixBufferLeft, MixBufferLeft + n);
        h.pcmRight.insert(MixBufferRight, MixBufferRight + n);
      } else if (stage == Tag('C', 'A')) {
        ++h.cdFrames;
        h.cdLeft.insert(MixBufferLeft, MixBufferLeft + n);
        h.cdRight.insert(MixBufferRight, MixBufferRight + n);
      }
    }
    return h;
  }

  // The results every run of the disc must show, whatever its form.
  void ExpectDataResults(const Heard& h) {
    ASSERT_EQ(Main68kReadWord(kIpResults + 10), Tag('D', 'N'))
        << "the programs did not end in " << kFrameLimit << " frames; sub status 0 " << std::hex
        << CdGateMainRegs.Status[0] << ", status 3 " << CdGateMainRegs.Status[3] << ", sub PC "
        << Sub68kReadPc() << ", main PC " << M68kReadPc();
    // Both CPUs reached their programs.
    EXPECT_EQ(Main68kReadWord(kIpResults), Tag('I', 'P'));
    EXPECT_EQ(CdGateMainRegs.Status[0], Tag('E', 'N'));
    // The main CPU's V interrupt ran every frame since the IP started.
    EXPECT_GT(Main68kReadWord(kIpResults + 2), uint32_t(h.frames) - 30);
    EXPECT_LE(Main68kReadWord(kIpResults + 2), uint32_t(h.frames));
    // The level 2 interrupt carried command 1 to the sub CPU, once.
    EXPECT_EQ(Main68kReadWord(kIpResults + 4), 0xEDCBu);
    EXPECT_EQ(SubWordAt(kSpResults + 2), 1u);
    // Block 0 through the sub CPU's host data port, with the block numbers.
    EXPECT_EQ(SubWordAt(kSpResults + 50), uint32_t(disc_.dmaBlock));
    EXPECT_EQ(SubWordAt(kSpResults + 52), uint32_t(disc_.mainBlock));
    EXPECT_EQ(SubWordAt(kSpResults + 54), uint32_t(disc_.stampBlock));
    // Four blocks by DMA into program RAM, with their headers.
    for (int k = 0; k < 4; ++k) {
      const int b = disc_.dmaBlock + k;
      EXPECT_EQ(SubLongAt(kSpResults + 16 + 4 * k), Header(b)) << "block " << b;
      int wrong = 0;
      for (uint32_t i = 0; i < 2048; ++i)
        wrong += HostByte(PrgRam, kPrgRamSize - 1, 0x20000 + k * 2048 + i) != PatternByte(kDmaBlock + k, i);
      EXPECT_EQ(wrong, 0) << "block " << b;
    }
    // One block through the main CPU's host data port into work RAM.
    EXPECT_EQ(Main68kReadWord(kIpResults + 6), 1u);
    EXPECT_EQ(SubLongAt(kSpResults + 32), Header(disc_.mainBlock));
    int wrong = 0;
    for (uint32_t i = 0; i < 2048; ++i) wrong += Main68kReadByte(0xFF8000 + i) != PatternByte(kMainBlock, i);
    EXPECT_EQ(wrong, 0);
    // The stamp block by DMA into word RAM, and the stamp unit's image.
    const StampReference ref = ExpectedStamp(disc_);
    uint32_t firstDiff = 0;
    for (firstDiff = kStampLoad; firstDiff < kStampLoad + disc_.stamp.size(); ++firstDiff)
      if (ImageByte(firstDiff) != ref.ram[firstDiff]) break;
    EXPECT_EQ(firstDiff, kStampLoad + disc_.stamp.size()) << "first wrong word-RAM byte at " << std::hex << firstDiff;
    uint16_t sum = 0;
    for (uint32_t o = kStampImage; o < kStampImage + 0x400; o += 2) sum = uint16_t(sum + ref.Word(o));
    EXPECT_EQ(Main68kReadWord(kIpResults + 8), sum) << "the main CPU's sum of the image";
    EXPECT_EQ(SubWordAt(kSpResults + 0), 1u) << "the stamp unit's level 1";
    EXPECT_EQ(ImageByte(0x1F000) & 0x80, 0x80);  // TAS wrote its byte back
    EXPECT_EQ(HostByte(PrgRam, kPrgRamSize - 1, kSpResults + 14) & 0x80, 0x80);
    // The timer: 0x20 counts between interrupts, the stopwatch as its gauge.
    EXPECT_GE(SubWordAt(kSpResults + 4), 11u);
    const int32_t ten = int32_t((SubWordAt(kSpResults + 12) - SubWordAt(kSpResults + 10)) & 0xFFF);
    EXPECT_NEAR(ten, 10 * 0x20, 3);
    // The drive's reports and the controller's decoder and transfer ends.
    EXPECT_GE(SubWordAt(kSpResults + 6), 4u);
    EXPECT_GE(SubWordAt(kSpResults + 8), 2u * (4 + 19 + 1));
    // PCM: channel 0 plays the square wave: its two levels on both sides,
    // at the channel's gain (envelope x pan / 32) and the chip's volume.
    EXPECT_GE(h.pcmFrames, 3);
    const int32_t level = ((255 * 15) >> 5) * PcmVolume * 64 >> 8;
    for (const auto* side : {&h.pcmLeft, &h.pcmRight}) {
      EXPECT_TRUE(side->count(level)) << "PCM level " << level;
      EXPECT_TRUE(side->count(-level));
      EXPECT_LE(side->size(), 3u);  // the two levels, and silence before the channel starts
    }
    EXPECT_LE(SubWordAt(kSpResults + 36), 64u);
    EXPECT_LE(SubWordAt(kSpResults + 38), 64u);
  }

  Disc disc_;
};

TEST_F(CdBoot, AnIsoImageBootsAndItsProgramsReadTheirData) {
  for (int synced = 0; synced < 2; ++synced) {
    SCOPED_TRACE(synced ? "synced" : "plain");
    PerfectSynchro = synced;
    ASSERT_EQ(StartCdSystem(WriteIso(disc_, dir_).string()), 1) << CdStartError;
    const Heard h = Run();
    ExpectDataResults(h);
    // One data track: the program skips the audio.
    EXPECT_EQ(SubWordAt(kSpResults + 40), 1u);
    EXPECT_EQ(SubWordAt(kSpResults + 42), 1u);
    EXPECT_EQ(h.cdFrames, 0);
    CloseRom();
  }
}

TEST_F(CdBoot, AnIsoMadeByXorrisoBootsFromItsSystemAreaAndReadsItsFile) {
  fs::path iso;
  std::string why;
  disc_ = BuildWithXorriso(images_, dir_, iso, &why);
  if (disc_.user.empty()) GTEST_SKIP() << why;
  EXPECT_GT(disc_.dmaBlock, kDataBlocks / 4);  // past the volume descriptors
  ASSERT_EQ(StartCdSystem(iso.string()), 1) << CdStartError;
  ExpectDataResults(Run());
  EXPECT_EQ(SubWordAt(kSpResults + 42), 1u);
}

// The way a user opens a disc (Open ROM, the command line, a dropped file,
// the recent list): the image is detected and the CD system started with it.
TEST_F(CdBoot, OpeningTheImageAsAGameStartsTheCdSystem) {
  struct Case {
    const char* what;
    fs::path (*write)(const Disc&, const fs::path&);
  };
  const Case cases[] = {{"iso", WriteIso}, {"cue sheet", WriteBinCue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(LoadAndStartRom(c.write(disc_, dir_).string()), 1) << RomLoadError;
    EXPECT_EQ(SystemFlags.CdStarted, 1);
    EXPECT_EQ(SystemFlags.GenesisStarted, 0);
    ExpectDataResults(Run());
    CloseRom();
  }
  // Without its BIOS the disc starts nothing, and says why.
  UsaCdBiosPath = (dir_ / "missing.bin").string();
  EXPECT_EQ(LoadAndStartRom(WriteIso(disc_, dir_).string()), -1);
  EXPECT_EQ(SystemFlags.CdStarted, 0);
  EXPECT_NE(RomLoadError.find("missing.bin"), std::string::npos) << RomLoadError;
}

// The Open ROM dialog's CD filter starts whatever file it was given as a
// disc; the Genesis filter starts the same disc's bytes as a cartridge.
TEST_F(CdBoot, TheChosenSystemOverridesTheDetectedOne) {
  const fs::path iso = WriteIso(disc_, dir_);
  const fs::path asBin = dir_ / "disc-as.bin";
  fs::copy_file(iso, asBin, fs::copy_options::overwrite_existing);
  ASSERT_EQ(LoadAndStartRomAs(asBin.string(), kRomTypeCd), 1) << RomLoadError;
  EXPECT_EQ(SystemFlags.CdStarted, 1);
  ExpectDataResults(Run());
  ASSERT_EQ(LoadAndStartRomAs(iso.string(), kRomTypeGenesis), 1) << RomLoadError;
  EXPECT_EQ(SystemFlags.CdStarted, 0);
  EXPECT_EQ(SystemFlags.GenesisStarted, 1);
}

TEST_F(CdBoot, ABinAndCueSheetBootsAndPlaysItsSecondTrack) {
  ASSERT_EQ(StartCdSystem(WriteBinCue(disc_, dir_).string()), 1) << CdStartError;
  const Heard h = Run();
  ExpectDataResults(h);
  // The drive's table: tracks 1-3, and track 2's start as the TOC has it.
  EXPECT_EQ(SubWordAt(kSpResults + 40), 1u);
  EXPECT_EQ(SubWordAt(kSpResults + 42), 3u);
  const CdTocEntry& e = CdToc.Entries[1];
  EXPECT_EQ(SubLongAt(kSpResults + 44), uint32_t(Bcd(e.Minute)) << 16 | uint32_t(Bcd(e.Second)) << 8 | Bcd(e.Frame));
  EXPECT_EQ(SubWordAt(kSpResults + 48), 2u) << "the track the drive reports while it plays";
  // Track 2's samples (not track 3's) reach the mix at the CD audio volume.
  EXPECT_GE(h.cdFrames, 3);
  EXPECT_TRUE(h.cdLeft.count(kTrack2Left * CddaVolume >> 8));
  EXPECT_TRUE(h.cdRight.count(kTrack2Right * CddaVolume >> 8));
  EXPECT_FALSE(h.cdLeft.count(kTrack3Left * CddaVolume >> 8));
  EXPECT_LE(h.cdLeft.size(), 2u);  // the track's level, and silence before its first sector
}

// A drive with the test disc in it: READ TOC and READ CD answered from the
// disc's data track, INQUIRY with its name, every other command accepted.
class DiscInDrive : public CdDriveDevice {
 public:
  explicit DiscInDrive(const std::vector<uint8_t>& user) : user_(user) {}
  int Execute(const uint8_t* cdb, int, uint8_t* data, uint32_t length, bool, int) override {
    if (cdb[0] == 0x12 && length >= 36) {
      std::memset(data, 0, length);
      data[4] = 31;
      std::memcpy(data + 8, "KIVO    DISC IN A DRIVE 1.00", 28);
    } else if (cdb[0] == 0x43) {  // READ TOC, times as MSF: track 1 (data) and the lead-out
      const uint8_t toc[20] = {0, 18, 1, 1, 0, 0x14, 1, 0, 0, 0, 2, 0, 0, 0x10, 0xAA, 0, 0, 0, 2 + kDataBlocks / 75,
                               kDataBlocks % 75};
      std::memset(data, 0, length);
      std::memcpy(data, toc, std::min<uint32_t>(length, sizeof toc));
    } else if (cdb[0] == 0xBE) {  // READ CD: user data of count blocks from lba
      ++reads;
      const uint32_t lba = uint32_t(cdb[2]) << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5];
      if (cdb[9] != 0x10) return 2;  // the disc has no audio
      for (uint32_t k = 0; k < cdb[8] && (k + 1) * 2048 <= length; ++k) {
        const size_t at = size_t(lba + k) * 2048;
        if (at + 2048 > user_.size()) return 2;
        std::memcpy(data + k * 2048, &user_[at], 2048);
      }
    }
    return 0;
  }
  int reads = 0;

 private:
  const std::vector<uint8_t>& user_;
};

std::unique_ptr<CdDriveDevice> OpenDriveWithDisc(const std::string& path);
const std::vector<uint8_t>* DriveDisc = nullptr;
DiscInDrive* DriveInUse = nullptr;
std::unique_ptr<CdDriveDevice> OpenDriveWithDisc(const std::string& path) {
  if (path != CdDrivePath(1) || !DriveDisc) return nullptr;
  auto d = std::make_unique<DiscInDrive>(*DriveDisc);
  DriveInUse = d.get();
  return d;
}

// Boot CD's way: the real drive chosen among the drives found, the CD
// started with no image.
TEST_F(CdBoot, TheDiscInTheChosenDriveBoots) {
  FakeCdDrives fakes;
  CdDriveOpener = OpenDriveWithDisc;
  DriveDisc = &disc_.user;
  CdDriveIndex = 0;
  ASSERT_EQ(RealDriveInit(), 1);
  EXPECT_EQ(CdDriveList[0].Name, "KIVO    DISC IN A DRIVE 1.00");
  ASSERT_TRUE(RealDriveSelect(0));
  ASSERT_TRUE(RealDriveAvailable());
  ASSERT_EQ(StartCdSystem(""), 1) << CdStartError;
  EXPECT_EQ(CddState.ImageKind, 0);
  EXPECT_EQ(RomName.find("KIVO CD BOOT TEST"), 0u) << RomName;  // from the disc's header
  const Heard h = Run();
  ExpectDataResults(h);
  EXPECT_EQ(SubWordAt(kSpResults + 42), 1u);
  EXPECT_GT(DriveInUse->reads, 0);
  CloseRom();
  DriveDisc = nullptr;
  DriveInUse = nullptr;
}

}  // namespace
