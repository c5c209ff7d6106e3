// Disc images: ISO and raw BIN loading, cue sheets with BINARY and MP3
// audio, the sector reader into the data controller, and the MP3 decode
// against Debian's mpg123 program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/services.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "support/data.h"

namespace fs = std::filesystem;

namespace {

// The message box hook that SetUp installs is a lambda without a capture, so the text it collects
// has to live at namespace scope. SetUp empties the list, and the tests index it in the order the
// warnings came.
std::vector<std::string> Warnings;
// What the decode thread told the shell to show.
std::mutex ThreadMessagesLock;
// Filled on the decode thread, so reads and writes take ThreadMessagesLock. SetUp clears it
// without the lock, before the new hook is in place.
std::vector<std::string> ThreadMessages;

// Gives each test its own folder and a reset data controller and drive. The tests write small
// images there, open them with OpenCdImage, then compare the table of contents, the track table
// and the sectors that arrive in CdcBuffer with the bytes they wrote.
class CdImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("kivo-cdimage-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    Warnings.clear();
    Shell.MessageBox = [](const std::string& text, const std::string&, MessageBoxKind) { Warnings.push_back(text); };
    ThreadMessages.clear();
    Shell.ShowMessageFromThread = [](const std::string& text, int) {
      std::lock_guard<std::mutex> hold(ThreadMessagesLock);
      ThreadMessages.push_back(text);
    };
    CdcReset();
    CddReset();
    CddState.DriveFlags = 0;
  }
  void TearDown() override {
    // The tracks go first: their files lie in dir_, and closing also deletes a decoded PCM file.
    // The hooks stay installed until then, so a late message still lands in the lists above.
    CloseCdTracks();
    Shell.MessageBox = DefaultShellServices().MessageBox;
    Shell.ShowMessageFromThread = DefaultShellServices().ShowMessageFromThread;
    std::error_code ec;
    // With the error code a failed removal does not throw out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // A data track of n sectors of 2048 bytes: sector s holds s in every
  // word, and the system header at byte 0.
  std::vector<uint8_t> UserData(int n) {
    // The word at offset i of sector s is the low byte of s, then i >> 8: sector 7 holds 07 03 at
    // offset 0x300. The number wraps at 256, so sector 256 looks like sector 0 without its texts.
    std::vector<uint8_t> data(size_t(n) * 2048);
    for (int s = 0; s < n; ++s)
      for (int i = 0; i < 2048; i += 2) data[size_t(s) * 2048 + i] = uint8_t(s), data[size_t(s) * 2048 + i + 1] = uint8_t(i >> 8);
    std::memcpy(data.data(), "SEGADISCSYSTEM  ", 16);
    std::memcpy(data.data() + 0x100, "SEGA MEGA DRIVE ", 16);
    std::memcpy(data.data() + 0x120, "KIVO TEST DISC", 14);
    // The first test reads this byte back as header[kDiscRegionOffset].
    data[0x20B] = 'U';
    return data;
  }
  // The raw form: sync, BCD header, mode 1, user data, no error codes.
  std::vector<uint8_t> Raw(const std::vector<uint8_t>& user) {
    // Rounds down, so a partial last sector would be dropped. Each raw sector is 16 bytes of sync
    // and header, 2048 of user data and 288 that stay zero, 2352 in all.
    const int n = int(user.size() / 2048);
    std::vector<uint8_t> raw(size_t(n) * 2352, 0);
    for (int s = 0; s < n; ++s) {
      uint8_t* p = &raw[size_t(s) * 2352];
      p[0] = 0;
      // The sync pattern is 00, ten times FF, 00. The closing 00 at p[11] comes from the zero fill
      // of the vector.
      std::memset(p + 1, 0xFF, 10);
      Msf m;
      LbaToMsf(s, m);
      // BCD puts the tens in the high nibble: 74 becomes 7 << 4 | 4 = 0x74.
      p[12] = uint8_t(m.Minute / 10 << 4 | m.Minute % 10);
      p[13] = uint8_t(m.Second / 10 << 4 | m.Second % 10);
      p[14] = uint8_t(m.Frame / 10 << 4 | m.Frame % 10);
      p[15] = 1;
      std::memcpy(p + 16, &user[size_t(s) * 2048], 2048);
    }
    return raw;
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned. An earlier file of the same name is replaced.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << text;
    return p.string();
  }
  // Plays from LBA lba with the decoder storing sectors; one tick per sector.
  void ReadDataSector(int32_t lba) {
    // With these bits the decoder takes the sector and stores it. With the decoder off a data
    // sector is refused and CurrentLba stays where it was.
    CdcState.Ctrl[0] = 0x84;
    CddState.CurrentLba = lba;
    CdDriveControl |= kCdDataFlag;
    // Leaves the four header bytes at CdcState.Pt and the user data right behind them.
    CdImageReadSector();
  }
  fs::path dir_;
};

// Both forms carry the same 40 sectors and must give the same results, so the 16 bytes before and
// 288 bytes after the user data of a raw sector must not show up in the buffer.
TEST_F(CdImage, IsoAndRawBinGiveTheHeaderTocAndSectors) {
  const std::vector<uint8_t> user = UserData(40);
  for (bool raw : {false, true}) {
    const std::string path = raw ? Write("disc.bin", Raw(user)) : Write("disc.iso", user);
    uint8_t header[kDiscHeaderSize];
    ASSERT_EQ(OpenCdImage(path, header), 0);
    EXPECT_EQ(CddState.ImageKind, 2);
    EXPECT_EQ(std::memcmp(header + kDiscNameOffset, "KIVO TEST DISC", 14), 0);
    EXPECT_EQ(header[kDiscRegionOffset], 'U');
    EXPECT_EQ(CdToc.FirstTrack, 1);
    EXPECT_EQ(CdToc.LastTrack, 1);
    // Entries is indexed by track number less one, and the entry after the last track marks the
    // disc's end: 40 sectors plus the 150 of the two-second lead, 190.
    EXPECT_EQ(MsfToLba(CdToc.Entries[1]), 40 + 150);
    EXPECT_EQ(CdTrackTable[0].SectorCount, 40);
    CdcReset();
    ReadDataSector(7);
    const uint16_t pt = CdcState.Pt;
    // LBA 7 plus 150 is 157 = 2 x 75 + 7, so the header reads 00:02:07, then mode 1. An ISO file
    // has no sector headers, so there it can only come from the LBA.
    EXPECT_EQ(CdcBuffer[pt], 0x00);
    EXPECT_EQ(CdcBuffer[pt + 1], 0x02);
    EXPECT_EQ(CdcBuffer[pt + 2], 0x07);
    EXPECT_EQ(CdcBuffer[pt + 3], 0x01);
    EXPECT_EQ(std::memcmp(&CdcBuffer[pt + 4], &user[7 * 2048], 2048), 0) << raw;
    EXPECT_EQ(CddState.CurrentLba, 8);
  }
}

TEST_F(CdImage, AFileThatIsNoImageIsRefusedWithAMessage) {
  const std::string path = Write("notes.iso", std::vector<uint8_t>(5000, 'x'));
  uint8_t header[kDiscHeaderSize];
  // Filled with a value other than 0, so that the zero found below shows that the failed open
  // cleared the header.
  std::memset(header, 0x55, sizeof header);
  EXPECT_EQ(OpenCdImage(path, header), -2);
  EXPECT_EQ(header[0], 0);
  ASSERT_FALSE(Warnings.empty());
  EXPECT_NE(Warnings.back().find("not a CD image"), std::string::npos);
  // After the refusal no image is open, and a data read must report that rather than deliver a
  // sector.
  CdDriveControl |= kCdDataFlag;
  EXPECT_EQ(CdImageReadSector(), -1);
}

TEST_F(CdImage, SingleFileCueLaysOutItsAudioTrack) {
  // Track 1 data from 00:00:00, track 2 audio at 10:00:00 of the BIN.
  const int d = 45000 + 300;
  // 10:00:00 is 10 x 60 x 75 = 45000 sectors, and 300 audio sectors follow. The whole length is
  // built as data first, then the tail is overwritten, which makes a BIN of about 106 MB.
  std::vector<uint8_t> user = UserData(d);
  std::vector<uint8_t> raw = Raw(user);
  // Audio sector rel of track 2: every byte rel & 0xFF.
  for (int rel = 0; rel < 300; ++rel) std::memset(&raw[size_t(45000 + rel) * 2352], rel & 0xFF, 2352);
  // Upper case here and lower case in the sheet: the open also depends on the search that ignores
  // case.
  Write("GAME.BIN", raw);
  const std::string cue = WriteText("game.cue",
                                    "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 01 10:00:00\n");
  uint8_t header[kDiscHeaderSize];
  ASSERT_EQ(OpenCdImage(cue, header), 0);
  EXPECT_EQ(CddState.ImageKind, 1);
  EXPECT_EQ(CdToc.LastTrack, 2);
  EXPECT_EQ(MsfToLba(CdToc.Entries[0]), 0);
  // Track 2 starts at its index plus 150, 45000 + 150. Track 1's count runs up to that start, and
  // track 2's is the 45300 sectors of the file less 45150.
  EXPECT_EQ(MsfToLba(CdToc.Entries[1]), 45150);
  EXPECT_EQ(CdTrackTable[0].SectorCount, 45150);
  EXPECT_EQ(CdTrackTable[1].SectorCount, d - 45150);
  EXPECT_EQ(MsfToLba(CdToc.Entries[2]), d + 150);
  // Sector rel of track 2 is read 16 bytes past the INDEX 01 sector + rel.
  CdDriveControl &= static_cast<uint16_t>(~kCdDataFlag);
  CddState.CurrentTrack = 2;
  CddState.CurrentLba = 45150 + 5;
  CdcState.Ctrl[0] = 0x84;
  CdImageReadSector();
  const uint8_t* sector = &CdcBuffer[CdcState.Pt];
  // The read starts at byte 16 of file sector 45005, so 2336 bytes hold 5, at 0 to 2335, and the
  // last 16 come from the next sector and hold 6.
  EXPECT_EQ(sector[0], 5);
  EXPECT_EQ(sector[2351 - 16], 5);
  EXPECT_EQ(sector[2351], 6);
}

TEST_F(CdImage, CueNamesAreQuotedCaseFreeAndStayInTheirFolder) {
  Write("My Game.bin", Raw(UserData(20)));
  struct Case {
    std::string line;
    bool opens;
  };
  const Case cases[] = {
      {"FILE \"My Game.bin\" BINARY", true},
      {"FILE \"MY GAME.BIN\" BINARY", true},
      {"FILE My Game.bin BINARY", false},  // unquoted: the name ends at the blank
      {"FILE \"../My Game.bin\" BINARY", false},
      {"FILE \"/etc/passwd\" BINARY", false},
  };
  for (const Case& c : cases) {
    // The same sheet is rewritten for each case. No x.iso exists in the folder, so the fallback
    // tested below cannot make a refused name open.
    const std::string cue = WriteText("x.cue", c.line + "\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
    uint8_t header[kDiscHeaderSize];
    const int r = OpenCdImage(cue, header);
    EXPECT_EQ(r == 0, c.opens) << c.line;
    // Closes the tracks of the cases that opened, so the next case starts with none.
    CloseCdTracks();
  }
  // A missing data file falls back to the sheet's own name with ".iso".
  Write("alt.iso", UserData(10));
  // The sheet is alt.cue, so the fallback looks for alt.iso, and the track takes the ISO kind from
  // the file that was found.
  const std::string cue = WriteText("alt.cue", "FILE \"missing.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n");
  uint8_t header[kDiscHeaderSize];
  EXPECT_EQ(OpenCdImage(cue, header), 0);
  EXPECT_EQ(CdTrackTable[0].Kind, kTrackIso);
}

TEST_F(CdImage, MissingAndWavAudioGiveWarnings) {
  Write("g.bin", Raw(UserData(20)));
  // Its content does not matter, only that it exists: it separates the warning for a WAV that is
  // there from the one for t4.wav, which is not.
  Write("t3.wav", std::vector<uint8_t>(100, 0));
  const std::string cue = WriteText("g.cue",
                                    "FILE \"g.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
                                    "FILE \"t2.mp3\" MP3\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n"
                                    "FILE \"t3.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n"
                                    "FILE \"t4.wav\" WAVE\nTRACK 04 AUDIO\nINDEX 01 00:00:00\n");
  uint8_t header[kDiscHeaderSize];
  // Trouble with audio tracks does not fail the open; the data track alone decides.
  ASSERT_EQ(OpenCdImage(cue, header), 0);
  // An assertion, because the lines below index the list. The warnings come in the order of the
  // tracks.
  ASSERT_EQ(Warnings.size(), 3u);
  EXPECT_NE(Warnings[0].find("Couldn't find audio file"), std::string::npos);
  EXPECT_NE(Warnings[1].find("because WAV files are not supported"), std::string::npos);
  EXPECT_NE(Warnings[2].find("WAV files are not supported anyway"), std::string::npos);
  EXPECT_EQ(CdTrackTable[1].File, nullptr);
  // Not a count of the warnings: three came, and this is 1.
  EXPECT_EQ(CdAudioTracksMissing, 1);
}

bool Have(const char* tool) {
  const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  // The shell exits with 0 when it finds the tool. The name goes into the command unquoted, so
  // pass plain words only.
  return std::system(cmd.c_str()) == 0;
}

TEST_F(CdImage, Mp3TrackDecodesAsMpg123DoesAndPlaysItsSectors) {
  if (!Have("lame") || !Have("mpg123") || !Have("sox")) GTEST_SKIP() << "lame, mpg123 and sox are needed";
  const std::string wav = (dir_ / "tone.wav").string();
  // No cue sheet is used here. The file is found as track 2 by its place and name beside disc.iso.
  const std::string mp3 = (dir_ / "disc 02.mp3").string();
  const std::string ref = (dir_ / "ref.raw").string();
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 1.5 sine 440 sine 660 2>/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'").c_str()), 0);
  // Without --no-gapless mpg123 would trim the encoder's delay and padding, and the byte
  // comparison below would no longer match.
  ASSERT_EQ(std::system(("mpg123 -q --no-gapless -e s16 -r 44100 --stereo -s '" + mp3 + "' > '" + ref + "'").c_str()), 0);
  std::ifstream refIn(ref, std::ios::binary);
  std::vector<uint8_t> expected((std::istreambuf_iterator<char>(refIn)), {});
  // A tone of 1.5 s at 44100 Hz with 4 bytes per sample pair is about 264600 bytes. The check also
  // covers the sector compared below, which ends at byte 9424.
  ASSERT_GT(expected.size(), 100000u);

  const std::string iso = Write("disc.iso", UserData(30));
  uint8_t header[kDiscHeaderSize];
  ASSERT_EQ(OpenCdImage(iso, header), 0);
  ASSERT_EQ(CdToc.LastTrack, 2);
  EXPECT_EQ(CdTrackTable[1].Kind, kTrackMp3);
  // The track starts right after the ISO's 30 sectors, with no 150 added, unlike track 2 of the
  // cue sheet above.
  EXPECT_EQ(MsfToLba(CdToc.Entries[1]), 30);
  // Play track 2: the decode runs, then sectors come from its file.
  CddState.CurrentTrack = 2;
  CddState.CurrentLba = 30 + 3;
  CdDriveControl &= static_cast<uint16_t>(~kCdDataFlag);
  CdcState.Ctrl[0] = 0x84;
  // The rate the reference was made at, set before the read that starts the decode.
  SoundRate = 44100;
  CdImageReadSector();
  // The decode runs on its own thread, and its file is whole only after this wait. No second read
  // follows, so the sector compared at the end is the one asked for above.
  WaitTrackDecodes();
  {
    std::lock_guard<std::mutex> hold(ThreadMessagesLock);
    EXPECT_EQ(ThreadMessages, std::vector<std::string>{"Loading track 02 MP3"});
  }
  ASSERT_NE(CdTrackTable[1].PcmFile, nullptr);
  std::FILE* f = std::fopen(TrackPcmPath(1).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Ten bytes of room beyond the reference: a decode that is too long gives a longer vector after
  // the resize, and the comparison fails on length as well as on content.
  std::vector<uint8_t> decoded(expected.size() + 10);
  decoded.resize(std::fread(decoded.data(), 1, decoded.size(), f));
  std::fclose(f);
  EXPECT_EQ(decoded, expected);
  // Sector 3 of the track is file bytes 3 x 2352 + 16 onwards.
  EXPECT_EQ(std::memcmp(&CdcBuffer[CdcState.Pt], &expected[3 * 2352 + 16], 2352), 0);
  // Fetched while the track is still open, so that the check after closing names the file that was
  // in use.
  const std::string pcmPath = TrackPcmPath(1);
  CloseCdTracks();
  EXPECT_FALSE(fs::exists(pcmPath));
}

TEST_F(CdImage, HomebrewDiscsOpenWithTheirHeaders) {
  KIVO_REQUIRE_DATA("cd");
  std::vector<fs::path> discs;
  for (const auto& e : fs::recursive_directory_iterator(kivo_test::DataSubdir("cd")))
    if (e.is_regular_file() && e.path().extension() == ".iso") discs.push_back(e.path());
  // Directory order is unspecified; sorting makes the discs run in the same order each time.
  std::sort(discs.begin(), discs.end());
  if (discs.empty()) GTEST_SKIP() << "no disc images in the data folder";
  for (const fs::path& disc : discs) {
    uint8_t header[kDiscHeaderSize];
    ASSERT_EQ(OpenCdImage(disc.string(), header), 0) << disc;
    const std::vector<uint8_t> bytes = kivo_test::ReadFileBytes(disc);
    ASSERT_GT(bytes.size(), 0x300u);
    EXPECT_EQ(std::memcmp(bytes.data(), "SEGADISCSYSTEM", 14), 0) << disc;
    // The header handed out is the image from byte 0x100 on, so 0xF0 in it is 0x1F0 of the image.
    EXPECT_EQ(std::memcmp(header, &bytes[0x100], kDiscHeaderSize), 0) << disc;
    // IP offset and size at 0x30/0x34, SP at 0x40/0x44 (big-endian), the
    // regions at 0x1F0.
    EXPECT_EQ(ReadBigEndian32(&bytes[0x30]), 0x800u) << disc;
    EXPECT_EQ(ReadBigEndian32(&bytes[0x34]), 0x800u) << disc;
    EXPECT_EQ(ReadBigEndian32(&bytes[0x40]), 0x1000u) << disc;
    EXPECT_GT(ReadBigEndian32(&bytes[0x44]), 0u) << disc;
    EXPECT_EQ(std::memcmp(header + 0xF0, "JUE", 3), 0) << disc;
    EXPECT_EQ(CdToc.LastTrack, 1);
    // The division drops a partial last sector, and the 150 is the two-second lead as in the first
    // test.
    EXPECT_EQ(MsfToLba(CdToc.Entries[1]), int32_t(bytes.size() / 2048) + 150);
    CdcReset();
    ReadDataSector(0);
    EXPECT_EQ(std::memcmp(&CdcBuffer[CdcState.Pt + 4], bytes.data(), 2048), 0) << disc;
    CloseCdTracks();
  }
}

}  // namespace
