// Hostile cue sheets, MP3 headers and drive answers: a table of bad cases,
// then a bounded mutation run. Nothing may read or write outside a buffer,
// and every table stays in range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/services.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_drive.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"

namespace fs = std::filesystem;

namespace {

// Feeds malformed cue sheets, MP3 headers and read-TOC answers to the CD image code and checks the
// results and table ranges. The cue tests pass sheet text to Exercise, which writes it beside the
// data and MP3 files SetUp made, compares CueSheetProblem's verdict with OpenCdImage's result,
// then reads sectors through the shared CdToc, CddState and CdDriveControl. Refusals add up in
// refused_, which those tests check last. The MP3 and TOC tests need no fixture.
class HostileCue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kivo-cuefuzz-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Keeps a refused sheet from stopping the run at a message box; TearDown restores the default.
    Shell.MessageBox = [](const std::string&, const std::string&, MessageBoxKind) {};
    std::vector<char> data(2352 * 30, 0);
    // The signature follows the 16 bytes of sync and header that open a raw 2352-byte sector.
    std::memcpy(data.data() + 16, "SEGADISCSYSTEM", 14);
    std::ofstream(dir_ / "d.bin", std::ios::binary).write(data.data(), std::streamsize(data.size()));
    std::vector<char> mp3(4000, 0);
    // FF FB 90 heads an MPEG 1 Layer III frame of 128 kbit/s at 44100 Hz, and 144 * 128000 / 44100
    // gives the 417-byte step.
    for (size_t i = 0; i < mp3.size(); i += 417) mp3[i] = char(0xFF), mp3[i + 1] = char(0xFB), mp3[i + 2] = char(0x90);
    std::ofstream(dir_ / "a.mp3", std::ios::binary).write(mp3.data(), std::streamsize(mp3.size()));
  }
  void TearDown() override {
    // A failed ASSERT in Exercise returns before its own close, so the tracks are closed here
    // before their folder goes.
    CloseCdTracks();
    Shell.MessageBox = DefaultShellServices().MessageBox;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Opens the sheet, then plays every track a few sectors.
  void Exercise(const std::string& text) {
    const fs::path cue = dir_ / "t.cue";
    std::ofstream(cue, std::ios::binary) << text;
    uint8_t header[kDiscHeaderSize];
    // A sheet the check passes opens; one it refuses is named in the reason.
    const std::string problem = CueSheetProblem(cue.string());
    // Opened even when the check found a problem, so that refused sheets run through the opener
    // and the reads below too.
    const int opened = OpenCdImage(cue.string(), header);
    if (problem.empty()) {
      ASSERT_GE(opened, 0) << text;
    } else {
      ASSERT_NE(problem.find(cue.string()), std::string::npos) << problem;
      ++refused_;
    }
    ASSERT_LE(CdToc.FirstTrack, 99);
    ASSERT_LE(CdToc.LastTrack, 99);
    ASSERT_LE(CdToc.FirstTrack, CdToc.LastTrack);
    CdcState.Ctrl[0] = 0x84;
    // Goes one past the last track, so the lookups also get a number with no track behind it, up
    // to 100.
    for (int t = CdToc.FirstTrack; t <= CdToc.LastTrack + 1; ++t) {
      CddState.CurrentTrack = t;
      CddState.CurrentLba = TrackStartLba(t) - 2;
      for (int k = 0; k < 3; ++k) {
        // The flag is made to match the track's type before each read; the other control bits
        // stay.
        if (TrackIsData(t))
          CdDriveControl |= kCdDataFlag;
        else
          CdDriveControl &= static_cast<uint16_t>(~kCdDataFlag);
        CdImageReadSector();
      }
    }
    CloseCdTracks();
  }
  fs::path dir_;
  int refused_ = 0;
};

TEST_F(HostileCue, BadSheetsStayInBounds) {
  const std::string cases[] = {
      "",
      "FILE\n",
      "FILE \"\" BINARY\nTRACK 01 MODE1/2352\n",
      "FILE \"d.bin\" BINARY\nTRACK 00 MODE1/2352\nINDEX 01 00:00:00\n",
      "FILE \"d.bin\" BINARY\nTRACK 255 MODE1/2352\nINDEX 01 00:00:00\nTRACK 256 AUDIO\nINDEX 01 99:99:99\n",
      "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 07 AUDIO\nINDEX 01 -5:-5:-5\n",
      "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 90:00:00\n",
      "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nFILE \"a.mp3\" MP3\nTRACK 02 AUDIO\n"
      "INDEX 01 00:00:00\nFILE \"d.bin\" BINARY\nTRACK 03 AUDIO\nINDEX 01 00:00:10\n",
      "FILE \"../../../../etc/passwd\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
      "FILE \"" + std::string(3000, 'A') + "\" BINARY\nTRACK 01 AUDIO\n",
      "FILE \"d.bin\" BINARY\n" + [] {
        std::string s;
        // Numbers run past 99, and i % 75 keeps the frame field valid but sends the start back to
        // 00 at tracks 75 and 150.
        for (int i = 1; i <= 150; ++i) s += "TRACK " + std::to_string(i) + " AUDIO\nINDEX 01 00:00:" + std::to_string(i % 75) + "\n";
        return s;
      }(),
      "FILE \"d.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO",  // no final line break
  };
  for (const std::string& c : cases) Exercise(c);
  EXPECT_GT(refused_, 0);
}

TEST_F(HostileCue, MutatedSheetsStayInBounds) {
  const std::string seed =
      "FILE \"d.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:20\n"
      "FILE \"a.mp3\" MP3\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\nFILE \"x.wav\" WAVE\n  TRACK 04 AUDIO\n";
  // The fixed seed repeats the same mutations on every run, so a failure can be reproduced.
  std::mt19937 rng(1234);
  const char alphabet[] = "0123456789:\" \n\t/.AUDIOTRACKINDEXFILEBINARYMP3WAV";
  for (int n = 0; n < 1500; ++n) {
    std::string s = seed;
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // May equal the length: an insert then appends, while erase and replace do nothing.
      const size_t at = rng() % (s.size() + 1);
      switch (rng() % 3) {
        // The - 1 leaves out the terminating NUL; the replace case below can still write any byte
        // value.
        case 0: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        default: if (at < s.size()) s[at] = static_cast<char>(rng()); break;
      }
    }
    Exercise(s);
  }
  // The mutations reach both the refusals and sheets that still open.
  EXPECT_GT(refused_, 0);
  EXPECT_LT(refused_, 1500);
}

TEST(HostileMp3, HeadersWithoutRateOrBitrateEndTheScan) {
  struct Case {
    uint8_t b[4];
  };
  const Case cases[] = {{{0xFF, 0xFB, 0x00, 0}},   // bit rate 0
                        {{0xFF, 0xFB, 0xF0, 0}},   // bit rate 15
                        {{0xFF, 0xE3, 0x9C, 0}},   // MPEG 2.5, reserved rate
                        {{0xFF, 0xFB, 0x9C, 0}}};  // MPEG 1, reserved rate
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 64; ++i) std::fwrite(c.b, 1, 4, f);
    EXPECT_EQ(Mp3FrameOffsetAtSector(f, 100), 0);
    // Only has to return; the length itself is not checked.
    Mp3LengthInSectors(f);
    std::fclose(f);
  }
}

TEST(HostileToc, MalformedReadTocAnswersAreRefused) {
  // The length 26 counts what follows its own two bytes: 2 more header bytes and three 8-byte
  // descriptors, 28 in all.
  uint8_t good[4 + 3 * 8] = {0, 26, 1, 2};
  good[4 + 1] = 0x14, good[4 + 2] = 1, good[4 + 6] = 2;
  good[12 + 2] = 2, good[12 + 5] = 5;
  good[20 + 2] = 0xAA, good[20 + 5] = 9;
  CdTocRecord toc{};
  ASSERT_TRUE(ParseReadTocAnswer(good, sizeof good, toc));
  EXPECT_EQ(toc.LastTrack, 2);
  EXPECT_EQ(toc.Entries[0].DataFlag, 1);
  // The lead-out, 0xAA in the answer, is stored as the last track plus one.
  EXPECT_EQ(toc.Entries[2].TrackNumber, 3);
  struct Case {
    uint8_t first, last, lengthHigh, lengthLow;
    uint32_t size;
  };
  // In turn: first track 0, first after last, last above 99, a length covering one descriptor, and
  // a buffer holding only one.
  const Case cases[] = {{0, 2, 0, 26, 28}, {3, 2, 0, 26, 28}, {1, 200, 0, 26, 28}, {1, 2, 0, 10, 28}, {1, 2, 0, 26, 12}};
  for (const Case& c : cases) {
    uint8_t bad[28];
    std::memcpy(bad, good, sizeof bad);
    bad[0] = c.lengthHigh, bad[1] = c.lengthLow, bad[2] = c.first, bad[3] = c.last;
    EXPECT_FALSE(ParseReadTocAnswer(bad, c.size, toc)) << int(c.first) << " " << int(c.last);
  }
}

}  // namespace
