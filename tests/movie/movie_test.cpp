// Movies: the header and frame layout, refused files, recording and exact
// playback, rerecords through state loads, read-only desync warnings, track
// marks, the end of a movie, splices and backups.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/controller.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/system.h"
#include "frontend/config_settings.h"
#include "frontend/movie_dialogs.h"
#include "host/command_ids.h"
#include "host/file_write.h"
#include "host/osd.h"
#include "host/run_state.h"
#include "host/update.h"
#include "support/shell/movie_machine.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "core/settings.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_image.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"

using namespace movie_test;
namespace fs = std::filesystem;

namespace {

// Builds the 64-byte header that the hand-made movies start with: signature in bytes 0 to 14,
// version letter in 15, rerecords from 16, pad types as digits in 20 and 21, flags in 22,
// description from 24. Whatever is not set stays zero, and a file made of these bytes alone is a
// movie of no frames.
std::vector<uint8_t> Header(char version, uint8_t flags = 0, const char* description = "notes") {
  std::vector<uint8_t> h(64, 0);
  std::memcpy(h.data(), "Kivo Movie TEST", 15);
  h[15] = static_cast<uint8_t>(version);
  // Low byte first: 0x39 + 0x30 * 256 = 57 + 12288.
  h[16] = 0x39, h[17] = 0x30;  // 12345 rerecords
  h[20] = '3', h[21] = '6';
  h[22] = flags;
  // The size of 40 counts the closing NUL, so at most 39 characters are kept and the text cannot
  // run past byte 63.
  std::snprintf(reinterpret_cast<char*>(h.data() + 24), 40, "%s", description);
  return h;
}

// Starts the machine for a test and drops the movie after it. Frame() takes its input from the
// script that Take selects or, during playback, from the movie; tests change Take before a replay
// to show that the result does not come from the script.
class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartForMovies(SomeRom()), 1);
    // Movies then open read-only, and reaching the end normally finishes them. A test that edits a
    // movie sets this to 0 before PlayMovieFile or calls SetReadOnlyMode(0) after it.
    MovieDefaultReadOnly = 1;
  }
  void TearDown() override {
    // googletest calls TearDown after a failed ASSERT as well, so a movie left open halfway
    // through a test does not reach the next one.
    TheMovie.StopAndForget();
  }
  std::string Path(const std::string& name) { return (TempFolder() / "movies" / name).string(); }

  // Records from reset and returns one hash per frame. The recording is still running on return:
  // the caller has to stop it before reading the finished file. The check is an EXPECT because
  // googletest's ASSERT macros need a function that returns void.
  std::vector<uint64_t> Record(const std::string& path, uint32_t frames) {
    EXPECT_TRUE(RecordNew(path, false));
    std::vector<uint64_t> h;
    for (uint32_t i = 0; i < frames; ++i) h.push_back(Frame());
    return h;
  }
  // Returns hashes that compare index by index with those of Record. PlayMovieFile gives an empty
  // string when the movie starts and the reason when it is refused.
  std::vector<uint64_t> Play(const std::string& path, uint32_t frames) {
    EXPECT_EQ(PlayMovieFile(path, true), "");
    std::vector<uint64_t> h;
    for (uint32_t i = 0; i < frames; ++i) h.push_back(Frame());
    return h;
  }
};

}  // namespace

// ---- Header layout ----------------------------------------------------------------

TEST(MovieHeader, ReadsEachVersionAndSizeAsLaidOut) {
  // The size is separate from the bytes, so a row can claim a file of any length while head holds
  // 64 bytes. The parser therefore has to work out the length from the size and must not read the
  // frames.
  struct Case {
    const char* name;
    std::vector<uint8_t> head;
    uint64_t size;
    int result, version;
    uint32_t length;
    bool pal, fromState, three;
    const char* description;
    int pad1, pad2;
  };
  // Headers older than version A carry no PAL flag, so those rows expect the setting the machine
  // is running with.
  const bool runningPal = SystemFlags.Pal != 0;
  // The version is the letter's distance from '0': 'A' is 65 - 48 = 17. In the third row the size
  // is 96, and (96 - 64) / 3 gives 10 whole frames with 2 bytes dropped. 0xE0 sets the three top
  // flag bits together, which version A reads and versions 9 and 8 must ignore.
  const Case cases[] = {
      {"empty movie", Header('A'), 64, 0, 17, 0, false, false, false, "notes", 3, 6},
      {"one byte short", Header('A'), 63, -2, 0, 0, false, false, false, "", 0, 0},
      {"frames counted whole", Header('A'), 64 + 3 * 10 + 2, 0, 17, 10, false, false, false, "notes", 3, 6},
      {"flags of version A", Header('A', 0xE0), 64, 0, 17, 0, true, true, true, "notes", 3, 6},
      {"version 9 ignores the flags", Header('9', 0xE0), 64, 0, 9, 0, runningPal, false, false, "notes", 3, 6},
      {"before version 9", Header('8', 0xE0), 64, 0, 8, 0, runningPal, false, false,
       "None.  Movie version earlier than TEST9.", 0, 0},
      {"more frames than a movie holds", Header('A'), 64 + 3ull * (kMovieMaxFrames + 1), -4, 0, 0, false, false, false,
       "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovieRecord m;
    MovieInit(m);
    ASSERT_EQ(MovieParseHeader(m, c.head.data(), c.size), c.result);
    // After a refusal the record's fields are not looked at; the values in those rows are fillers.
    if (c.result != 0) continue;
    EXPECT_EQ(m.Version, c.version);
    EXPECT_EQ(m.Rerecords, 12345u);
    EXPECT_EQ(m.Length, c.length);
    EXPECT_EQ(m.Pal, c.pal);
    EXPECT_EQ(m.StartsFromState, c.fromState);
    EXPECT_EQ(m.ThreePlayers, c.three);
    EXPECT_STREQ(m.Description, c.description);
    EXPECT_EQ(m.Pad1Type, c.pad1);
    EXPECT_EQ(m.Pad2Type, c.pad2);
  }
  std::vector<uint8_t> wrong = Header('A');
  // One letter is enough to refuse the signature: it now begins with "Kivx". The code -3 keeps
  // this apart from a short file (-2) and from too many frames (-4).
  wrong[3] = 'x';
  MovieRecord m;
  EXPECT_EQ(MovieParseHeader(m, wrong.data(), 64), -3);
}

TEST(MovieHeader, WritingKeepsTheFileOwnFlagBitsAndTheReservedByte) {
  MovieRecord m;
  MovieInit(m);
  m.Version = 17;
  m.Pal = true;
  m.ThreePlayers = true;
  m.Rerecords = 0x01020304;
  m.Pad1Type = 3;
  m.Pad2Type = 6;
  // The buffer stands for a header already on disk. Its low five flag bits and byte 23 belong to
  // the file, so MovieBuildHeader has to merge into them and not start from zeros.
  std::vector<uint8_t> h = Header('A', 0x1F);
  h[23] = 0xAB;
  MovieBuildHeader(m, h.data());
  // PAL and three players add 0x80 and 0x20 to the 0x1F already there, giving 0xBF. Bit 0x40 stays
  // clear because the movie does not start from a state.
  EXPECT_EQ(h[22], 0x80 | 0x20 | 0x1F);
  EXPECT_EQ(h[23], 0xAB);
  // The lowest byte of 0x01020304 comes first and the highest, 1, lands in byte 19.
  EXPECT_EQ(h[16], 4);
  EXPECT_EQ(h[19], 1);
  EXPECT_EQ(h[20], '3');
  EXPECT_EQ(h[21], '6');
  // Version 9 has no flags, so byte 22 must come through untouched even though Pal and
  // ThreePlayers are still set in the record.
  m.Version = 9;
  h[22] = 0x55;
  MovieBuildHeader(m, h.data());
  EXPECT_EQ(h[22], 0x55);
}

TEST(MovieHeader, OptionBytesFitBehindTheDescription) {
  struct Case {
    size_t descriptionLength;
    int flagsKept;
  };
  // The 40 description bytes hold the text, one byte to end it, and then eight flags to a byte. 30
  // letters leave 9 bytes, so 72 flags; 38 leave one byte, so 8; 39 leave none. With no text 39
  // bytes are free, yet 104 flags are expected: there the room is no longer the limit.
  for (const Case c : {Case{30, 72}, Case{38, 8}, Case{39, 0}, Case{0, 104}}) {
    SCOPED_TRACE(c.descriptionLength);
    MovieRecord m;
    MovieInit(m);
    std::memset(m.Description, 0, sizeof m.Description);
    std::memset(m.Description, 'd', c.descriptionLength);
    // A pattern of period 3 does not line up with bytes of 8 bits, so a flag stored one bit or one
    // byte off shows up as a mismatch.
    for (int k = 0; k < kMovieOptionFlagCount; ++k) m.OptionFlags[k] = (k % 3 == 0) ? 1 : 0;
    MovieStoreOptions(m);
    MovieRecord back;
    MovieInit(back);
    // Just the 40 description bytes are handed over, as they would be through a file; the second
    // record knows nothing else of the first.
    std::memcpy(back.Description, m.Description, 40);
    MovieApplyOptions(back);
    for (int k = 0; k < kMovieOptionFlagCount; ++k) {
      // Flags that did not fit must read as 0, not as leftovers. With 8 kept, flag 6 comes back as
      // 1, while flag 9, which was set too, comes back as 0.
      if (k < c.flagsKept) ASSERT_EQ(back.OptionFlags[k], m.OptionFlags[k]) << k;
      else ASSERT_EQ(back.OptionFlags[k], 0) << k;
    }
  }
}

// A CD movie names the disc's tracks the drive moved to in its option
// bytes; opening it queues those tracks for decoding. Tracks beyond the
// flags that fit behind the description are neither stored nor applied.
TEST(MovieHeader, CdTrackFlagsTravelInTheOptionBytes) {
  // These are globals of the running machine, and this test has no fixture to start it afresh, so
  // they are saved here and put back at the end.
  const int keepCd = SystemFlags.CdStarted, keepCart = RamCartPlugged, keepSize = RamCartSizeCode;
  uint8_t keepUsed[100], keepDecode[100];
  std::memcpy(keepUsed, CdTrackUsedFlags, 100);
  std::memcpy(keepDecode, TrackDecodeStates, 100);
  SystemFlags.CdStarted = 1;
  struct Case {
    size_t descriptionLength;
    int flagsKept;
  };
  for (const Case c : {Case{5, 100}, Case{38, 8}}) {
    SCOPED_TRACE(c.descriptionLength);
    std::memset(CdTrackUsedFlags, 0, 100);
    // Tracks 2 and 7 lie within the first eight flags, 40 and 99 beyond them, and 99 is the last
    // entry of the 100-byte tables. The row with 38 letters can therefore carry the first two and
    // must drop the others.
    CdTrackUsedFlags[2] = CdTrackUsedFlags[7] = CdTrackUsedFlags[40] = CdTrackUsedFlags[99] = 1;
    MovieRecord m;
    MovieInit(m);
    std::memset(m.Description, 0, sizeof m.Description);
    std::memset(m.Description, 'd', c.descriptionLength);
    m.OptionFlags[11] = 1;  // named by the movie before, not used since
    // Storing adds the used tracks to the flags the record already has: 11 stays set although the
    // drive's table does not name it, and 3, named by neither, stays 0.
    MovieStoreOptions(m);
    EXPECT_EQ(m.OptionFlags[2], 1);
    EXPECT_EQ(m.OptionFlags[11], 1);
    EXPECT_EQ(m.OptionFlags[99], 1);
    EXPECT_EQ(m.OptionFlags[3], 0);

    std::memset(TrackDecodeStates, 0, 100);
    // A track that the movie does not name. Its state must survive, so applying the options may
    // not clear the table first.
    TrackDecodeStates[50] = 1;
    MovieRecord back;
    MovieInit(back);
    std::memcpy(back.Description, m.Description, 40);
    MovieApplyOptions(back);
    for (int k = 0; k < 100; ++k) {
      const bool named = k == 2 || k == 7 || k == 11 || k == 40 || k == 99;
      // A named track that fitted goes to state 2, track 50 keeps its 1 and the rest stay 0. With
      // 38 letters track 7 gives 2, but track 11 gives 0, because 11 is not below 8.
      const int want = named && k < c.flagsKept ? 2 : k == 50 ? 1 : 0;
      ASSERT_EQ(TrackDecodeStates[k], want) << k;
    }
  }
  SystemFlags.CdStarted = keepCd;
  RamCartPlugged = keepCart;
  RamCartSizeCode = keepSize;
  std::memcpy(CdTrackUsedFlags, keepUsed, 100);
  std::memcpy(TrackDecodeStates, keepDecode, 100);
}

TEST(MovieHeader, FrameBytesFollowThePadLayout) {
  // A bit of 1 means the button is released and 0 that it is pressed, in the pad fields as in the
  // file. Unpacking writes straight into the shared ControllerPortBlock, and packing reads it back
  // from there.
  ControllerPortBlockRecord& c = ControllerPortBlock;
  const uint8_t in[3] = {0xA5, 0x3C, 0x96};
  MovieUnpackFrame(false, in);
  EXPECT_EQ(c.Port1.Up, 1u);
  EXPECT_EQ(c.Port1.Down, 0u);
  EXPECT_EQ(c.Port1.Start, 1u);
  EXPECT_EQ(c.Port1.X, 0u);
  EXPECT_EQ(c.Port1.Y, 1u);
  EXPECT_EQ(c.Port2.Mode, 1u);
  uint8_t out[3];
  // Packing what was just unpacked must give the same three bytes, so no bit is lost or moved on
  // the way through the pad fields.
  MoviePackFrame(false, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(in, in + 3));
  // The same bytes under the other layout, which has its own assignment of bits to pads and so
  // needs its own round trip.
  MovieUnpackFrame(true, in);
  EXPECT_EQ(c.Pads[1].Right, 0u);
  MoviePackFrame(true, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(in, in + 3));
}

TEST(MovieHeader, DurationsAndBackupNames) {
  // The last argument chooses the rate: 3125 frames at 50 per second are 62.5 s, and 3700 at 60
  // are 61.67 s. The first argument chooses between savestate and reset in the text.
  EXPECT_EQ(MovieStartMessage(false, 3125, 4, true), "Playing from reset. 3125 frames. 4 rerecords. 1 min 2.50 s");
  EXPECT_EQ(MovieStartMessage(true, 3700, 0, false),
            "Playing from savestate. 3700 frames. 0 rerecords. 1 min 1.67 s");
  struct Case {
    const char *name, *letters, *backup;
  };
  // The letters go in before the extension, or before an added ".kmv" when the name has none. A
  // folder in front is kept, and the bar between archive and member becomes '_', so the result is
  // a plain file name beside the archive.
  for (const Case c : {Case{"run.kmv", "bak", "run.bak.kmv"}, Case{"C:/r/run.kmv", "spl", "C:/r/run.spl.kmv"},
                       Case{"a.zip|b.kmv", "bak", "a.zip_b.bak.kmv"}, Case{"ab", "bak", "ab.bak.kmv"},
                       Case{"", "bak", ".bak.kmv"}})
    EXPECT_EQ(MovieBackupName(c.name, c.letters), c.backup) << c.name;
}

// ---- Refused files -----------------------------------------------------------------

TEST_F(MovieTest, DamagedMoviesAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // the end of the message
  };
  std::vector<uint8_t> garbage(300);
  // A fixed seed gives the same garbage on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (auto& b : garbage) b = static_cast<uint8_t>(rng());
  // The first 40 bytes of a valid header: the signature is right, so the refusal has to come from
  // the length.
  std::vector<uint8_t> truncated = Header('A');
  truncated.resize(40);
  std::vector<uint8_t> nulls(64, 0);
  const Case cases[] = {
      {"truncated", truncated, "is less than 64 bytes and thus cannot be a KMV."},
      {"empty", {}, "is less than 64 bytes and thus cannot be a KMV."},
      {"garbage", garbage, "instead of \"Kivo Movie\" and thus cannot be a KMV."},
      {"zeros", nulls, "starts with \"\" instead of \"Kivo Movie\" and thus cannot be a KMV."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".kmv");
    WriteAll(path, c.bytes);
    const std::string why = PlayMovieFile(path, true);
    ASSERT_FALSE(why.empty());
    // The message starts with the file's path, which differs from case to case, so its end is
    // compared.
    EXPECT_EQ(why.substr(why.size() - std::strlen(c.message)), c.message) << why;
    EXPECT_EQ(TheMovie.Status(), kMovieNone);
    // Opening a movie can lead to its header being written, as rerecords do, so a refusal must
    // leave the bytes on disk as they were.
    EXPECT_EQ(ReadAll(path), c.bytes);
  }
  // A file of the wrong kind quotes its first 15 bytes, NULs left out.
  std::vector<uint8_t> other(80, 'x');
  // The quoted text is made of 15 bytes, one of them now NUL, which leaves the 14 letters expected
  // below.
  other[2] = 0;
  WriteAll(Path("other.kmv"), other);
  EXPECT_EQ(PlayMovieFile(Path("other.kmv"), true),
            "ERROR: File \"" + Path("other.kmv") + "\" starts with \"xxxxxxxxxxxxxx\" instead of \"Kivo Movie\" and "
                                                  "thus cannot be a KMV.");
  // A missing file says why.
  EXPECT_NE(PlayMovieFile(Path("missing.kmv"), true).find("failed to load because: No such file"), std::string::npos);
  // A movie too long to be real (a sparse file) is refused as damaged.
  const std::string huge = Path("huge.kmv");
  WriteAll(huge, Header('A'));
  // Growing the file this way writes no frames, so the test gets a length past kMovieMaxFrames
  // without filling the disk.
  fs::resize_file(huge, 64 + 3ull * (kMovieMaxFrames + 5));
  EXPECT_NE(PlayMovieFile(huge, true).find("is damaged"), std::string::npos);
  // The refusal must not cut the file down to an acceptable length either.
  EXPECT_EQ(fs::file_size(huge), 64 + 3ull * (kMovieMaxFrames + 5));
  // A movie that needs its start state, without one.
  std::vector<uint8_t> needsState = Header('A', 0x40);
  WriteAll(Path("needsstate.kmv"), needsState);
  // Flag 0x40 asks for a start state and the test has saved none for this movie, so playback stops
  // at the missing state and not at the header.
  EXPECT_EQ(PlayMovieFile(Path("needsstate.kmv"), true), "ERROR: Problem loading savestate.");
  EXPECT_EQ(ReadAll(Path("needsstate.kmv")), needsState);
}

// ---- Recording and playback -------------------------------------------------------------

TEST_F(MovieTest, PlaybackReproducesEveryFrameOfTheRecording) {
  const std::string path = Path("run.kmv");
  const std::vector<uint64_t> recorded = Record(path, 300);
  Stop();
  // Three bytes a frame: 64 + 900 = 964.
  EXPECT_EQ(fs::file_size(path), 64 + 3 * 300u);
  Take = 1;  // the script would now press other buttons: only the movie counts
  const std::vector<uint64_t> played = Play(path, 300);
  EXPECT_EQ(TheMovie.Length(), 300u);
  // Stops at the first difference, since frames after a desync usually differ as well and would
  // bury the one that matters.
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "frame " << i;
  EXPECT_EQ(TheMovie.Status(), kMovieFinished);  // read-only: the end finishes the movie
}

TEST_F(MovieTest, MovieFromAStateReplaysFromThatState) {
  // Moves the machine away from its power-on state, so a replay that started from reset would not
  // match.
  for (int i = 0; i < 90; ++i) Frame();
  const std::string path = Path("fromstate.kmv");
  ASSERT_TRUE(RecordNew(path, true));
  // Frames of a movie are counted from its own start, even though the machine had already run 90
  // frames when its state was taken.
  EXPECT_EQ(FrameCount, 0u);
  std::vector<uint64_t> recorded;
  for (int i = 0; i < 200; ++i) recorded.push_back(Frame());
  Stop();
  Take = 2;
  // Leaves the machine somewhere else, with other input, so that the start state has to be loaded
  // for the hashes to match.
  for (int i = 0; i < 50; ++i) Frame();  // wander off
  const std::vector<uint64_t> played = Play(path, 200);
  ASSERT_TRUE(TheMovie.Record().StartsFromState);
  EXPECT_TRUE(TakeBoxes().empty());  // its own start state is no desync
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(played[i], recorded[i]) << "frame " << i;
}

TEST_F(MovieTest, LoadingAnEarlierStateWhileRecordingRerecordsFromThere) {
  const std::string path = Path("rerecord.kmv");
  ASSERT_TRUE(RecordNew(path, false));
  std::vector<uint64_t> hashes;
  StateSlot = 3;
  std::string state;
  for (uint32_t i = 0; i < 500; ++i) {
    // Saved before the frame with index 200 runs, so the state stands on frame 200 with the input
    // of frames 0 to 199 behind it.
    if (i == 200) {
      state = StateFileName();
      ASSERT_EQ(StateSaveFile(state), 1);
    }
    hashes.push_back(Frame());
  }
  std::string stateAt300 = (TempFolder() / "states" / "first300.ks0").string();
  const std::vector<uint8_t> firstTake = ReadAll(path);
  const uint32_t rerecords = TheMovie.RerecordCount();
  // The mode decides what the load below does: while recording it cuts the movie and counts a
  // rerecord, whereas in read-only mode it would leave the movie as it is.
  ASSERT_EQ(TheMovie.ReadOnlyMode(), 0);
  ASSERT_EQ(StateLoadFile(state), 1);
  EXPECT_EQ(FrameCount, 200u);
  EXPECT_EQ(TheMovie.RerecordCount(), rerecords + 1);
  // The cut takes place at the load, before any new frame: 500 frames become 200 and recording
  // goes on from there.
  EXPECT_EQ(TheMovie.Length(), 200u);
  EXPECT_EQ(TheMovie.Status(), kMovieRecording);
  Take = 1;
  for (uint32_t i = 200; i < 500; ++i) {
    const uint64_t h = Frame();
    // Replaces the first take's hash, so the list ends up with frames 0 to 199 of the first take
    // and 200 to 499 of the second, which is the run the file should hold.
    hashes[i] = h;
    if (i == 299) {
      ASSERT_EQ(StateSaveFile(stateAt300), 1);
    }
  }
  Stop();
  const std::vector<uint8_t> secondTake = ReadAll(path);
  ASSERT_EQ(secondTake.size(), 64 + 3 * 500u);
  // 600 bytes are the 200 frames both takes share, so they end at byte 664 of the file.
  EXPECT_TRUE(std::equal(firstTake.begin() + 64, firstTake.begin() + 64 + 600, secondTake.begin() + 64));
  // The rest has to differ. If Take 1 happened to press the same buttons, the replay below would
  // prove nothing about the rerecord.
  EXPECT_FALSE(std::equal(firstTake.begin() + 664, firstTake.end(), secondTake.begin() + 664));
  // Reads the rerecord count from the file itself, low byte first, to show that the load's
  // rerecord reached the disk and not just the record in memory.
  EXPECT_EQ(secondTake[16] | secondTake[17] << 8, static_cast<int>(rerecords + 1));
  // The script is set back to the first take, so from frame 200 on the hashes can match only if
  // the input comes from the file.
  Take = 0;
  const std::vector<uint64_t> played = Play(path, 500);
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], hashes[i]) << "frame " << i;
}

TEST_F(MovieTest, ReadOnlyLoadsKeepTheMovieAndWarnOffItsTimeline) {
  const std::string path = Path("readonly.kmv");
  std::string early = (TempFolder() / "states" / "early.ks0").string();
  std::string late = (TempFolder() / "states" / "late.ks0").string();
  std::string other = (TempFolder() / "states" / "other.ks0").string();
  std::string bare = (TempFolder() / "states" / "bare.ks0").string();
  for (int i = 0; i < 10; ++i) Frame();
  // Saved while no movie is open, so the state has no input to compare with a movie.
  ASSERT_EQ(StateSaveFile(bare), 1);  // frame 10, no movie
  ASSERT_TRUE(RecordNew(path, false));
  for (uint32_t i = 0; i < 120; ++i) {
    if (i == 50) {
      ASSERT_EQ(StateSaveFile(early), 1);
    }
    Frame();
  }
  Stop();
  const std::vector<uint8_t> movie = ReadAll(path);
  // States of another take, and past the end, and without any movie.
  Take = 1;
  // This take presses other buttons from its first frame, so both states saved during it carry
  // input that does not match readonly.kmv.
  ASSERT_TRUE(RecordNew(Path("othertake.kmv"), false));
  for (uint32_t i = 0; i < 150; ++i) {
    if (i == 80) {
      ASSERT_EQ(StateSaveFile(other), 1);
    }
    if (i == 140) {
      ASSERT_EQ(StateSaveFile(late), 1);
    }
    Frame();
  }
  Stop();
  Take = 0;
  ASSERT_EQ(PlayMovieFile(path, true), "");
  ASSERT_EQ(TheMovie.ReadOnlyMode(), 1);
  // 100 of the 120 frames, so the movie is still playing when the first state is loaded.
  for (int i = 0; i < 100; ++i) Frame();
  TakeBoxes();
  struct Case {
    std::string state;
    std::string box;  // "" none
    int status;
  };
  const std::string warning = "Warning: The state you are loading is inconsistent with the current movie.";
  // The order matters: the last state finishes the movie, so it has to come after those that
  // expect it to go on playing. That state is from the other take as well, yet the reason given is
  // its frame, 140, past the end at 120, and not its different input.
  const Case cases[] = {
      {early, "", kMoviePlaying},
      {other, "Desync Warning: " + warning + "\nYou should either load a different savestate, or turn off movie "
                                            "read-only mode and load this savestate again.\n\nReason: Different input "
                                            "starting on frame 0.",
       kMoviePlaying},
      {bare, "Desync Warning: " + warning + "\nYou should load a different savestate\nReason: Savestate contains no input data.",
       kMoviePlaying},
      {late, "Movie End Warning: " + warning + "\nYou should either load a different savestate, or turn off movie "
                                              "read-only mode and load this savestate again.\n\nReason: State is after "
                                              "the end of the current movie. (State is on frame 140, Movie ends on "
                                              "frame 120)",
       kMovieFinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const uint32_t rerecords = TheMovie.RerecordCount();
    ASSERT_EQ(StateLoadFile(c.state), 1);
    std::vector<std::string> boxes = TakeBoxes();
    // googletest evaluates the streamed boxes[0] only when the check fails, so an empty list is
    // not indexed.
    if (c.box.empty()) EXPECT_TRUE(boxes.empty()) << boxes[0];
    else ASSERT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(TheMovie.Status(), c.status);
    // Loads in read-only mode are not rerecords, with or without a warning.
    EXPECT_EQ(TheMovie.RerecordCount(), rerecords);
  }
  TheMovie.Stop();
  // Covers the header too, so neither the loads nor the stop may have written a new rerecord count
  // or length.
  EXPECT_EQ(ReadAll(path), movie);
}

TEST_F(MovieTest, AnEditableMovieResumesRecordingAtItsEnd) {
  const std::string path = Path("resume.kmv");
  Record(path, 30);
  Stop();
  // Has to come before PlayMovieFile, which gives the opened movie its mode from this setting.
  MovieDefaultReadOnly = 0;
  ASSERT_EQ(PlayMovieFile(path, true), "");
  ASSERT_EQ(TheMovie.ReadOnlyMode(), 0);
  const uint32_t rerecords = TheMovie.RerecordCount();
  // One frame short of the end, so that the single Frame() below shows everything that happens at
  // the last frame.
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_EQ(TheMovie.Status(), kMoviePlaying);
  // The last frame plays, pauses, and the recorder takes over in the same
  // input step, counting a rerecord.
  EmulationPaused = 0;
  Frame();
  EXPECT_EQ(EmulationPaused, 1);
  EXPECT_EQ(TheMovie.Status(), kMovieRecording);
  EXPECT_EQ(TheMovie.RerecordCount(), rerecords + 1);
  EXPECT_EQ(OsdCurrentMessage(), "Recording from current frame");
  Take = 1;
  // Frame() runs the machine directly, so frames go on being recorded here although
  // EmulationPaused is still 1.
  Frame();
  EXPECT_EQ(TheMovie.RerecordCount(), rerecords + 1) << "the resume is done: the next frame records plainly";
  for (int i = 0; i < 9; ++i) Frame();
  Stop();
  // The 30 old frames, the one above and these 9 make 40, so the file has 184 bytes. The resume
  // adds to the movie and drops none of its frames.
  EXPECT_EQ(fs::file_size(path), 64 + 3 * 40u);
}

TEST_F(MovieTest, AnEmptyMovieEndsOnItsFirstFrame) {
  WriteAll(Path("empty.kmv"), Header('A'));
  ASSERT_EQ(PlayMovieFile(Path("empty.kmv"), true), "");
  Frame();
  // With no frames to read, the end is found when the first input is asked for, not when the movie
  // is opened.
  EXPECT_EQ(TheMovie.Status(), kMovieFinished);
  EXPECT_EQ(ControllerPortBlock.Port1.A, 1u);  // nothing read: released
}

TEST_F(MovieTest, RecordingOnePlayerReplaysTheOtherUpToItsMark) {
  const std::string path = Path("tracks.kmv");
  Record(path, 60);
  Stop();
  const std::vector<uint8_t> first = ReadAll(path);
  ASSERT_EQ(PlayMovieFile(path, true), "");
  TheMovie.SetReadOnlyMode(0);
  for (int i = 0; i < 10; ++i) Frame();
  // The flags are bits, 1 for player 1 and 2 for player 2. Player 1's bit is off, so that pad is
  // to come from the movie while the recorder takes the other.
  TheMovie.SetTrackFlags(2);  // player 2 only
  ASSERT_EQ(MovieCommand(ID_RESUME_RECORD), 0);
  ASSERT_EQ(TheMovie.Status(), kMovieRecording);
  Take = 1;
  // Runs 20 frames past the old end at 60, so both sides of player 1's mark are covered.
  for (int i = 10; i < 80; ++i) Frame();
  Stop();
  const std::vector<uint8_t> second = ReadAll(path);
  ASSERT_EQ(second.size(), 64 + 3 * 80u);
  // Player 1 owns the first byte of a frame and the low half of the third. Frame 10 begins at byte
  // 64 + 30 = 94.
  for (int n = 10; n < 80; ++n) {
    const size_t at = 64 + 3 * static_cast<size_t>(n);
    if (n < 60) {
      ASSERT_EQ(second[at], first[at]) << "player 1 replayed, frame " << n;
      // The mask leaves out the high half of the byte, which is not player 1's and may differ
      // between the takes.
      ASSERT_EQ(second[at + 2] & 0x0F, first[at + 2] & 0x0F) << n;
    } else {
      // Past player 1's mark: all released, if its mark was the movie's end.
      ASSERT_EQ(second[at], 0xFF) << n;
    }
  }
}

TEST_F(MovieTest, TrackCommandsCycleThroughThePlayers) {
  struct Case {
    bool three;
    int from, command, to;
  };
  // With bits 1, 2 and 4 for the players, the commands step through the single players and then
  // everyone: 3 goes on to 1, 2 on to 3, and 4 on to 7. Choosing all gives 3 with two players,
  // whatever bit was left from a third. The command for player 1 flips that bit, so 3 becomes 2.
  const Case cases[] = {{false, 3, ID_PREVIOUS_TRACK, 2}, {true, 7, ID_PREVIOUS_TRACK, 4},
                        {false, 3, ID_NEXT_TRACK, 1},     {false, 2, ID_NEXT_TRACK, 3},
                        {true, 7, ID_TRACKS_ALL, 7},      {false, 7, ID_TRACKS_ALL, 3},
                        {false, 3, ID_TRACK_PLAYER_1, 2}, {true, 4, ID_NEXT_TRACK, 7}};
  for (const Case& c : cases) {
    // A recording set up with two or three players (its file not yet made).
    TheMovie.SetUpRecording(Path("tracks.kmv"), "", c.three, false);
    TheMovie.SetTrackFlags(c.from);
    MovieCommand(c.command);
    EXPECT_EQ(TheMovie.TrackFlags(), c.to) << c.from << " " << c.command;
  }
  TheMovie.StopAndForget();
}

TEST_F(MovieTest, RecordingOverAMovieKeepsTheOldOneAsItsBackup) {
  const std::string path = Path("keep.kmv");
  Record(path, 10);
  Stop();
  const std::vector<uint8_t> old = ReadAll(path);
  // The same name again: the old file has to be moved or copied away before the new recording
  // truncates it.
  Record(path, 5);
  Stop();
  EXPECT_EQ(ReadAll(Path("keep.bak.kmv")), old);
  // The new movie has just its own 5 frames, with none of the old 10 behind them.
  EXPECT_EQ(fs::file_size(path), 64 + 15u);
}

TEST_F(MovieTest, SpliceCutsAndRestoresTheTail) {
  const std::string path = Path("splice.kmv");
  Record(path, 100);
  Stop();
  const std::vector<uint8_t> before = ReadAll(path);
  ASSERT_EQ(PlayMovieFile(path, true), "");
  TheMovie.SetReadOnlyMode(0);
  // Playback stands at frame 40 and the splice point is 60, so frames 40 to 59 are the stretch to
  // be recorded again.
  for (int i = 0; i < 40; ++i) Frame();
  ASSERT_TRUE(TheMovie.SpliceStart(60));
  // The whole movie is backed up first, since the recording that follows cuts it at frame 40.
  EXPECT_EQ(ReadAll(Path("splice.spl.kmv")), before);
  // The tail kept aside is bare frames without a header, from byte 64 + 180 to the end: 40 frames.
  EXPECT_EQ(ReadAll(TheMovie.Splice().TempName), std::vector<uint8_t>(before.begin() + 64 + 3 * 60, before.end()));
  // Copied now, so that the file can still be looked for once the finish has ended the splice.
  const std::string temp = TheMovie.Splice().TempName;
  // Rerecord 20 frames from 40, then put the old tail back after them.
  ASSERT_EQ(MovieCommand(ID_RESUME_RECORD), 0);
  Take = 1;
  for (int i = 40; i < 60; ++i) Frame();
  // The resume cut the movie to 40 frames and 20 new ones followed, so the tail now fits exactly
  // behind them.
  ASSERT_EQ(TheMovie.Length(), 60u);
  // A write that fails says so and keeps the splice and its tail.
  FileWriteFault = [](const char* step) { return std::strcmp(step, "write") == 0 ? ENOSPC : 0; };
  // Clears the earlier message, so the text checked below can come only from the failed finish.
  OsdMessage = OsdMessageRecord{};
  TheMovie.SpliceFinish();
  FileWriteFault = nullptr;
  EXPECT_NE(OsdCurrentMessage().find("not spliced"), std::string::npos) << OsdCurrentMessage();
  EXPECT_NE(OsdCurrentMessage().find(path), std::string::npos) << OsdCurrentMessage();
  // A Frame other than 0 marks a splice as pending. It must survive the failure together with the
  // tail file, which is what makes the second SpliceFinish possible.
  EXPECT_NE(TheMovie.Splice().Frame, 0);
  EXPECT_TRUE(fs::exists(temp));
  ASSERT_EQ(TheMovie.Length(), 60u);
  TheMovie.SpliceFinish();
  EXPECT_EQ(TheMovie.Splice().Frame, 0);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(TheMovie.Status(), kMoviePlaying);
  TheMovie.Stop();
  const std::vector<uint8_t> after = ReadAll(path);
  ASSERT_EQ(after.size(), before.size());
  // In three parts: from byte 180 of the frames on, the old tail is back; the first 120 bytes,
  // frames 0 to 39, were not touched; and the 60 bytes between them hold the new input.
  EXPECT_TRUE(std::equal(before.begin() + 64 + 180, before.end(), after.begin() + 64 + 180));
  EXPECT_TRUE(std::equal(before.begin() + 64, before.begin() + 64 + 120, after.begin() + 64));
  EXPECT_FALSE(std::equal(before.begin() + 64 + 120, before.begin() + 64 + 180, after.begin() + 64 + 120));
}

// ---- The dialogs' rules ---------------------------------------------------------------

TEST_F(MovieTest, PlayMovieDialogShowsTheHeaderAndGatesItsButtons) {
  std::vector<uint8_t> movie = Header('A');
  // Bytes of 0xFF are frames with the buttons released. The movies of this test are made by hand
  // because the dialog needs their header and length, not a run that replays.
  movie.resize(64 + 3 * 3700, 0xFF);
  WriteAll(Path("long.kmv"), movie);
  std::vector<uint8_t> needsState = Header('A', 0x40);
  needsState.resize(64 + 3 * 100, 0xFF);
  WriteAll(Path("needs.kmv"), needsState);
  const std::string state = (TempFolder() / "states" / "dialog.ks0").string();
  // The two states end up on frames 20 and 120, one on each side of the end of needs.kmv at frame
  // 100.
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(StateSaveFile(state), 1);
  const std::string lateState = (TempFolder() / "states" / "dialoglate.ks0").string();
  for (int i = 0; i < 100; ++i) Frame();
  ASSERT_EQ(StateSaveFile(lateState), 1);

  PlayMovieDialogModel d;
  // The tests fill the model's fields and call these functions where the dialog would react to its
  // user, so the rules are checked without a window.
  PlayMovieDialogInit(d);
  d.MovieFile = "./movies/long.kmv";  // relative to the program folder
  PlayMovieDialogMovieChanged(d);
  EXPECT_EQ(d.Status, 0);
  EXPECT_EQ(d.Length, "3700");
  EXPECT_EQ(d.Rerecords, "12345");
  EXPECT_EQ(d.Minutes, "1");
  // 3700 frames at 60 per second are 61.6667 s, shown as 1 minute and the rest.
  EXPECT_EQ(d.Seconds, "1.6667");
  EXPECT_EQ(d.Fps, "60");
  EXPECT_EQ(d.Pad1, "3 BUTTONS");
  EXPECT_EQ(d.Pad2, "6 BUTTONS");
  EXPECT_EQ(d.Notes, "notes");
  EXPECT_TRUE(d.PlayEnabled);
  EXPECT_EQ(TheMovie.Probe().ReadOnly, 1);  // "Movie Default Read Only"
  // Resuming would write to the movie, so the button stays off while the probed movie is
  // read-only; the toggle further down turns it on.
  EXPECT_FALSE(d.ResumeEnabled);

  d.MovieFile = Path("needs.kmv");
  PlayMovieDialogMovieChanged(d);
  EXPECT_EQ(d.SavestateNote, "Savestate required !");
  // The header asks for a start state and none is chosen yet, so the file reads well and still
  // cannot be played.
  EXPECT_FALSE(d.PlayEnabled);
  EXPECT_EQ(d.Notes, "ERROR: Problem loading savestate.");
  d.StateFile = lateState;
  PlayMovieDialogStateChanged(d);
  // Choosing a state file switches the start to that state, without a call to
  // PlayMovieDialogChooseStart.
  EXPECT_TRUE(d.FromSavestate);
  EXPECT_EQ(d.StateNote, "Warning: The savestate is after the end of the movie");
  EXPECT_FALSE(d.PlayEnabled);
  d.StateFile = state;
  PlayMovieDialogStateChanged(d);
  EXPECT_EQ(d.StateFrame, "20");
  EXPECT_TRUE(d.PlayEnabled);
  // With a start from a state the choice to clear the save RAM is not offered.
  EXPECT_FALSE(d.ClearSramEnabled);
  PlayMovieDialogToggleReadOnly(d);
  EXPECT_TRUE(d.ResumeEnabled);
  // False chooses the start from reset, which this movie's header does not allow, so Play goes off
  // again although a usable state is still named.
  PlayMovieDialogChooseStart(d, false);
  EXPECT_FALSE(d.PlayEnabled);

  WriteAll(Path("short.kmv"), std::vector<uint8_t>(63, 'K'));
  d.MovieFile = Path("short.kmv");
  PlayMovieDialogMovieChanged(d);
  EXPECT_EQ(d.Status, -2);
  EXPECT_FALSE(d.PlayEnabled);
  EXPECT_EQ(d.Notes, "ERROR: File \"" + Path("short.kmv") + "\" is less than 64 bytes and thus cannot be a KMV.");
  // A refused file must also clear what the movie before it showed; a leftover "60" would look
  // like a property of the new file.
  EXPECT_EQ(d.Fps, "0");
}

TEST_F(MovieTest, AFileDroppedOnPlayMovieBecomesTheMovieFile) {
  std::vector<uint8_t> movie = Header('A');
  movie.resize(64 + 3 * 120, 0xFF);
  WriteAll(Path("dropped.kmv"), movie);
  const std::string state = (TempFolder() / "states" / "dropped.ks0").string();
  ASSERT_EQ(StateSaveFile(state), 1);
  PlayMovieDialogModel d;
  PlayMovieDialogInit(d);
  PlayMovieDialogDropped(d, Path("dropped.kmv"));
  EXPECT_EQ(d.MovieFile, Path("dropped.kmv"));
  EXPECT_EQ(d.Length, "120");
  EXPECT_TRUE(d.PlayEnabled);
  // A state dropped there is parsed as a movie, and refused as one.
  PlayMovieDialogDropped(d, state);
  // The refused path stays in the field, so the user sees which file the message is about.
  EXPECT_EQ(d.MovieFile, state);
  EXPECT_FALSE(d.PlayEnabled);
  EXPECT_NE(d.Notes.find("starts with"), std::string::npos) << d.Notes;
}

// A movie inside a zip plays as "archive|member"; the archive is never
// written, and a backup of the member goes beside the archive under the
// name with the bar turned into '_', while the movie keeps its own name.
TEST_F(MovieTest, AMovieInsideAnArchivePlaysAndBacksUpBesideIt) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
  const fs::path dir = TempFolder() / "movies";
  const std::vector<uint64_t> recorded = Record(Path("inzip.kmv"), 90);
  TheMovie.Stop();
  const fs::path zip = dir / "runs.zip";
  // The zip tool adds to an archive that exists, so one left by an earlier run would bring its old
  // members along.
  fs::remove(zip);
  // Changing into the folder first stores the member under its bare name, which is the name that
  // follows the bar below.
  const std::string cmd = "cd '" + dir.string() + "' && zip -q runs.zip inzip.kmv";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // With the loose file gone, playback can read the movie only from the archive, and the last
  // check can tell whether something was unpacked in its place.
  fs::remove(Path("inzip.kmv"));
  const std::vector<uint8_t> archive = ReadAll(zip);

  const std::string member = zip.string() + "|inzip.kmv";
  ASSERT_EQ(PlayMovieFile(member, true), "");
  EXPECT_EQ(TheMovie.Record().Name, member);
  for (uint32_t i = 0; i < 90; ++i) ASSERT_EQ(Frame(), recorded[i]) << i;
  TheMovie.Backup();
  const fs::path backup = dir / "runs.zip_inzip.bak.kmv";
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_EQ(fs::file_size(backup), 64 + 3 * 90u);
  // Making the backup must not turn the open movie into the backup: its name still points to the
  // member.
  EXPECT_EQ(TheMovie.Record().Name, member);
  TheMovie.Stop();
  EXPECT_EQ(ReadAll(zip), archive);
  EXPECT_FALSE(fs::exists(Path("inzip.kmv")));
}

TEST_F(MovieTest, RecordDialogWarnsOfAnExistingMovieAndKeepsFortyCharacters) {
  WriteAll(Path("exists.kmv"), Header('A'));
  RecordMovieDialogModel d;
  RecordMovieDialogInit(d);
  // Counts as cancelled from the moment the dialog opens until RecordMovieDialogOk, so closing it
  // in any other way starts no recording.
  EXPECT_EQ(RecordMovieCancelled, 1);
  d.MovieFile = Path("exists.kmv");
  RecordMovieDialogFileChanged(d);
  EXPECT_EQ(d.ExistsNote, "Warning: File already exists");
  d.MovieFile = Path("new.kmv");
  RecordMovieDialogFileChanged(d);
  EXPECT_EQ(d.ExistsNote, "");
  d.Author = std::string(50, 'a');
  d.ThreePlayers = true;
  RecordMovieDialogOk(d);
  EXPECT_EQ(RecordMovieCancelled, 0);
  // The 50 letters typed are cut to the 40 bytes the header has for the description.
  EXPECT_EQ(std::string(TheMovie.Record().Description), std::string(40, 'a'));
  EXPECT_TRUE(TheMovie.ThreePlayers());
  EXPECT_EQ(std::string(TheMovie.Record().Signature), "Kivo Movie TESTA");
  TheMovie.StopAndForget();
}

// The dialogs propose the game's movie in the "Movie path" folder, the
// folder written plainly whatever spelling the setting has.
TEST_F(MovieTest, DialogsProposeTheMovieInTheMovieFolderPlainly) {
  // Program-wide settings that other tests build their paths from, so they are put back at the
  // end.
  const std::string savedFolder = ProgramFolder, savedPath = MoviePath, savedName = RomName;
  RomName = "cavestory";
  // The expected paths show the rules: "./" and ".\" mean the program folder, backslashes count as
  // separators, and "." and ".." are resolved, so "../movies/" from /work/x gives /work/movies. An
  // absolute movie path replaces the program folder, and with no program folder the result stays
  // relative.
  struct Case {
    const char* programFolder;
    const char* moviePath;
    const char* proposed;
  } cases[] = {
      {"/work/x", "./", "/work/x/cavestory.kmv"},
      {"/work/x/", "./", "/work/x/cavestory.kmv"},
      {"/work/x", ".\\", "/work/x/cavestory.kmv"},
      {"/work/x", "./movies/", "/work/x/movies/cavestory.kmv"},
      {"/work/x", ".\\movies\\", "/work/x/movies/cavestory.kmv"},
      {"/work/x", "movies", "/work/x/movies/cavestory.kmv"},
      {"/work/x", "movies/./takes/", "/work/x/movies/takes/cavestory.kmv"},
      {"/work/x", "movies/../other/", "/work/x/other/cavestory.kmv"},
      {"/work/x", "../movies/", "/work/movies/cavestory.kmv"},
      {"/work/x", "/m/./", "/m/cavestory.kmv"},
      {"/work/x", "", "/work/x/cavestory.kmv"},
      {"", "./", "cavestory.kmv"},
      {"", "movies", "movies/cavestory.kmv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.programFolder) + " + " + c.moviePath);
    ProgramFolder = c.programFolder;
    MoviePath = c.moviePath;
    RecordMovieDialogModel record;
    RecordMovieDialogInit(record);
    EXPECT_EQ(record.MovieFile, c.proposed);
    PlayMovieDialogModel play;
    PlayMovieDialogInit(play);
    EXPECT_EQ(play.MovieFile, c.proposed);
  }
  ProgramFolder = "/work/x";
  MoviePath = "./";
  // Other files of a movie go through the same folder rule, here one whose name has brackets that
  // must be kept as they are.
  EXPECT_EQ(MovieFolderFile("cavestory[KMV].kst"), "/work/x/cavestory[KMV].kst");
  ProgramFolder = savedFolder, MoviePath = savedPath, RomName = savedName;
}

TEST_F(MovieTest, StateNamesFollowTheMovieAndWatchingStartsOver) {
  const std::string path = Path("best.kmv");
  const std::vector<uint64_t> recorded = Record(path, 50);
  StateSlot = 2;
  MovieBasedStateNames = 1;
  const std::string name = StateFileName();
  // The slot number ends the extension, ks2 for slot 2, and the movie's name without its own
  // extension stands before it. The part in front depends on the game, so just the end is
  // compared.
  EXPECT_EQ(name.substr(name.size() - std::string(" - best.ks2").size()), " - best.ks2");
  Stop();
  ASSERT_EQ(PlayMovieFile(path, true), "");
  for (int i = 0; i < 30; ++i) Frame();
  MovieCommand(ID_WATCH_FROM_BEGINNING);
  // Watching from the beginning restarts the machine as well as the movie, which is why the frames
  // below match the recording from index 0 after 30 frames had already played.
  EXPECT_EQ(FrameCount, 0u);
  for (uint32_t i = 0; i < 50; ++i) ASSERT_EQ(Frame(), recorded[i]) << i;
}

TEST_F(MovieTest, CdDesyncQuestionsCanTurnSettingsOnOrCancel) {
  const std::string path = Path("cd.kmv");
  WriteAll(path, Header('A'));
  const std::vector<uint8_t> before = ReadAll(path);
  const int keepPcm = PcmEnabled, keepSync = PerfectSynchro;
  // Set by hand on a cartridge machine: no disc is loaded, and the flag is enough to bring up the
  // questions asked of CD games.
  SystemFlags.CdStarted = 1;
  PcmEnabled = 0;
  PerfectSynchro = 0;
  BoxAnswer = 2;  // Cancel
  // The false lets PlayMovieFile ask its questions; the other tests pass true to start without
  // them.
  EXPECT_EQ(PlayMovieFile(path, false), "user cancelled");
  EXPECT_EQ(TheMovie.Status(), kMovieNone);
  std::vector<std::string> boxes = TakeBoxes();
  // Both settings are off and still a single box came up: Cancel at the first question ends the
  // start.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, 33), "Alert: Your \"PCM Audio\" option is");
  BoxAnswer = 7;
  SystemFlags.CdStarted = 0;
  EXPECT_EQ(ReadAll(path), before);
  PcmEnabled = keepPcm;
  PerfectSynchro = keepSync;
}

// A CD game whose disc lacks its audio tracks warns before a movie plays or
// records; Cancel stops the start and leaves the movie file alone.
TEST_F(MovieTest, MissingCdAudioTracksWarnBeforeAMovieStarts) {
  const std::string path = Path("cd_audio.kmv");
  WriteAll(path, Header('A'));
  const std::vector<uint8_t> before = ReadAll(path);
  const int keepPcm = PcmEnabled, keepSync = PerfectSynchro, keepMissing = CdAudioTracksMissing;
  SystemFlags.CdStarted = 1;
  // Both settings are on, so the missing tracks are the one thing left to warn about and the count
  // of boxes below is exact.
  PcmEnabled = 1;
  PerfectSynchro = 1;
  CdAudioTracksMissing = 1;
  BoxAnswer = 2;  // Cancel
  EXPECT_EQ(PlayMovieFile(path, false), "user cancelled");
  EXPECT_EQ(TheMovie.Status(), kMovieNone);
  std::vector<std::string> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "Warning: You are missing the audio tracks for this game.\nThis could cause desyncs.\nPlease ignore this "
            "message if you know this game does not use any CD audio.");
  EXPECT_EQ(ReadAll(path), before);

  // BoxAnswer is still Cancel, so the recording is stopped by its own warning, which has a
  // different text from the one for playback.
  EXPECT_FALSE(RecordNew(Path("cd_record.kmv"), false));
  EXPECT_EQ(TheMovie.Status(), kMovieNone);
  boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("This could prevent other people from being able to watch your movie with audio."),
            std::string::npos)
      << boxes[0];
  // Without missing tracks no warning shows.
  CdAudioTracksMissing = 0;
  BoxAnswer = 7;
  SystemFlags.CdStarted = 0;
  EXPECT_EQ(PlayMovieFile(path, false), "");
  EXPECT_TRUE(TakeBoxes().empty());
  TheMovie.Stop();
  PcmEnabled = keepPcm;
  PerfectSynchro = keepSync;
  CdAudioTracksMissing = keepMissing;
}

TEST_F(MovieTest, AStateOfAnImpossibleFrameEndsTheMovieInsteadOfGrowingIt) {
  const std::string path = Path("huge_frame.kmv");
  const std::string state = (TempFolder() / "states" / "huge_frame.ks0").string();
  ASSERT_TRUE(RecordNew(path, false));
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(StateSaveFile(state), 1);
  std::vector<uint8_t> bytes = ReadAll(state);
  // Read low byte first, the four bytes make 0xFFFFFF00, a frame number far beyond the 20 frames
  // recorded.
  bytes[140408] = 0x00, bytes[140409] = 0xFF, bytes[140410] = 0xFF, bytes[140411] = 0xFF;
  WriteAll(state, bytes);
  ASSERT_EQ(StateLoadFile(state), 1);
  // The load itself succeeds. While recording it would normally cut the movie at the state's
  // frame, but this frame cannot exist in a movie, so the movie is ended instead.
  EXPECT_EQ(TheMovie.Status(), kMovieFinished);
  TheMovie.Stop();
  // At three bytes a frame, growing the file to that frame would take gigabytes; it has to stay
  // within the 20 frames it had.
  EXPECT_LE(fs::file_size(path), 64 + 3 * 20u);
}

namespace {

TEST_F(MovieTest, AMovieCutShortSaysSoAndPlaysItsWholeFrames) {
  const std::string path = Path("cut.kmv");
  const std::vector<uint64_t> recorded = Record(path, 100);
  Stop();
  const std::vector<uint8_t> whole = ReadAll(path);
  ASSERT_EQ(whole.size(), 64 + 3 * 100u);
  ASSERT_EQ(whole[22] & 0x40, 0) << "recorded from power-on";
  struct Case {
    size_t extraBytes;  // past the 45th whole frame
    bool cut;
  };
  // A frame has three bytes, so 1 or 2 extra ones leave frame 46 unfinished, while 0 ends the file
  // cleanly after 45 frames at byte 199.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.extraBytes);
    // Lets go of the file from the round before, so that it can be written anew.
    TheMovie.Stop();
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + 64 + 3 * 45 + c.extraBytes);
    WriteAll(path, bytes);
    const std::string note = "the file ends inside frame 46: the movie is shorter than it was recorded, and its 45 "
                             "whole frames play";

    // The dialog shows what plays, and keeps the power-on start when the
    // state box only takes the focus.
    PlayMovieDialogModel d;
    PlayMovieDialogInit(d);
    d.MovieFile = path;
    PlayMovieDialogMovieChanged(d);
    EXPECT_EQ(d.Length, "45");
    // A file that ends on a whole frame must show no note at all: a shorter movie is not in itself
    // a damaged one.
    EXPECT_EQ(d.LengthNote, c.cut ? "Warning: " + note + "." : "");
    PlayMovieDialogStateFocused(d);
    EXPECT_FALSE(d.FromSavestate);
    EXPECT_EQ(d.StateNote, "");
    EXPECT_TRUE(d.PlayEnabled) << d.Notes;

    // The command line's way: the start says so, the whole frames replay.
    ASSERT_EQ(PlayMovieFile(path, true), "");
    const std::string start = OsdCurrentMessage();
    // Searching backwards from position 0 tests whether the message starts with the text; the
    // rerecords and the duration after it are left open.
    EXPECT_EQ(start.rfind(c.cut ? "Movie cut short! Playing from reset. 45 frames." : "Playing from reset. 45 frames.", 0),
              0u)
        << start;
    // The replay is compared with the uncut recording, so the cut may cost the frames behind it
    // but must not shift or change the 45 in front.
    for (uint32_t i = 0; i < 45; ++i) ASSERT_EQ(Frame(), recorded[i]) << "frame " << i;
    EXPECT_EQ(TheMovie.Status(), kMovieFinished);
    EXPECT_EQ(OsdCurrentMessage(), c.cut ? "Movie finished (cut short inside frame 46)" : "Movie finished");
  }
}

// What the end of playback tells the shell: each event at the frame it
// happens, shown by the shell with its text.
namespace told {
std::vector<std::string> events;
// The handlers found in MovieEvents when Listen ran. The wrappers call them, and StopListening
// puts them back.
MovieEventTable shell;
// Records each event of the end of playback with what the shell showed
// for it.
void Shown(const std::string& event) { events.push_back(event + ": " + OsdCurrentMessage()); }
// Wraps the shell's handlers so that they still run while the test keeps a log. The table has to
// be copied before its entries are replaced. A second Listen without a StopListening in between
// would copy the wrappers themselves, and they would then call each other without end.
void Listen() {
  shell = MovieEvents;
  events.clear();
  OsdMessage = OsdMessageRecord{};
  MovieEvents.Ended = [] {
    // The shell goes first, because Shown reads the message that this call puts on the screen.
    shell.Ended();
    Shown("ended");
  };
  MovieEvents.EndedCutShort = [](uint32_t wholeFrames) {
    shell.EndedCutShort(wholeFrames);
    Shown("cut short after " + std::to_string(wholeFrames));
  };
  // Logged before the shell is asked and without a message, since this event is a question: the
  // shell's answer is handed back and decides what follows.
  MovieEvents.ResumeAsked = [] {
    events.push_back("resume?");
    return shell.ResumeAsked();
  };
  MovieEvents.RecordingWillResume = [] {
    shell.RecordingWillResume();
    Shown("will resume");
  };
  MovieEvents.RecordingResumed = [] {
    shell.RecordingResumed();
    Shown("resumed");
  };
}
void StopListening() { MovieEvents = shell; }
}  // namespace told

TEST_F(MovieTest, TheEndOfPlaybackReachesTheShellAsEvents) {
  const std::string path = Path("told.kmv");
  const std::string state = (TempFolder() / "states" / "told-10.ks0").string();
  ASSERT_TRUE(RecordNew(path, false));
  for (int i = 0; i < 20; ++i) {
    if (i == 10) {
      ASSERT_EQ(StateSaveFile(state), 1);
    }
    Frame();
  }
  Stop();
  const std::vector<uint8_t> whole = ReadAll(path);
  std::vector<uint8_t> cut = whole;
  cut.push_back(0xFF);  // a file that ends inside frame 21
  const std::string cutPath = Path("told-cut.kmv");
  WriteAll(cutPath, cut);

  const std::string question = "Notice: Movie end reached. Resume recording?";
  struct Case {
    // One way for playback to end: how the movie is opened, what the user answers, and the events,
    // box and status that must follow.
    const char* name;
    std::string movie;
    bool fromRecording;  // played after recording into it, from the state of frame 10
    int answer;          // the box's answer
    std::vector<std::string> events;
    std::string box;  // "" none
    int status;
  };
  // Without a recording into the movie there is no question and one closing event. The last two
  // rows differ in the answer alone: No leads to the ordinary end, while Yes brings two more
  // events from the same frame, first the announcement, then the recorder taking over.
  const Case cases[] = {
      {"ended", path, false, kIdNo, {"ended: Movie finished"}, "", kMovieFinished},
      {"cut short", cutPath, false, kIdNo,
       {"cut short after 20: Movie finished (cut short inside frame 21)"}, "", kMovieFinished},
      {"resume? no", path, true, kIdNo, {"resume?", "ended: Movie finished"}, question, kMovieFinished},
      // The recorder takes the same input step's pads: one more rerecord.
      {"resume? yes", path, true, kIdYes,
       {"resume?", "will resume: Movie end reached; Paused; Recording will resume.",
        "resumed: Recording from current frame"},
       question, kMovieRecording},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows that record write to this file, so it is put back to the first recording each time.
    WriteAll(path, whole);
    uint32_t first = 0;
    if (c.fromRecording) {
      // A read-only movie that was recorded into since it opened: its end
      // asks whether to record on.
      ASSERT_TRUE(RecordNew(path, false));
      for (int i = 0; i < 20; ++i) Frame();
      ASSERT_EQ(MovieCommand(ID_TOGGLE_READ_ONLY), 0);
      ASSERT_EQ(StateLoadFile(state), 1);
      // The loaded state stands on frame 10, so 10 frames are left to play and not 20.
      first = 10;
    } else {
      ASSERT_EQ(PlayMovieFile(c.movie, true), "");
    }
    ASSERT_EQ(TheMovie.Status(), kMoviePlaying);
    ASSERT_EQ(TheMovie.ReadOnlyMode(), 1);
    const uint32_t rerecords = TheMovie.RerecordCount();
    TakeBoxes();
    BoxAnswer = c.answer;
    // Hooked in after the movie has been opened, so events and messages from the setup do not get
    // into the log.
    told::Listen();
    // Stops before the last frame, the one with index 19; an event that came a frame early would
    // be caught right here.
    for (uint32_t i = first; i < 19; ++i) Frame();
    EXPECT_TRUE(told::events.empty()) << "before the last frame: " << told::events[0];
    Frame();
    EXPECT_EQ(told::events, c.events);
    const std::vector<std::string> boxes = TakeBoxes();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes.empty()) << boxes[0];
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    }
    EXPECT_EQ(TheMovie.Status(), c.status);
    // Taking over from playback counts as one rerecord; an end without recording counts none.
    EXPECT_EQ(TheMovie.RerecordCount(), rerecords + (c.status == kMovieRecording ? 1 : 0));
    // Must run before the next round calls Listen, which would otherwise wrap the wrappers.
    told::StopListening();
    BoxAnswer = kIdNo;
    // Resuming leaves the emulation paused, and the next round should not begin that way.
    EmulationPaused = 0;
    TheMovie.StopAndForget();
  }
}

TEST_F(MovieTest, AMovieStartedWhilePausedStaysPausedAndSaysSo) {
  const std::string path = Path("paused.kmv");
  Record(path, 20);
  Stop();
  // Runs both ways, so a start that always cleared the pause and one that always set it would each
  // fail in one of the rounds.
  for (int paused : {0, 1}) {
    SCOPED_TRACE(paused);
    EmulationPaused = paused;
    ASSERT_EQ(PlayMovieFile(path, true), "");
    EXPECT_EQ(EmulationPaused, paused) << "a movie start keeps the pause";
    const std::string played = OsdCurrentMessage();
    EXPECT_EQ(played.rfind(paused ? "Paused. Playing from reset. 20 frames." : "Playing from reset. 20 frames.", 0), 0u)
        << played;
    TheMovie.Stop();

    // Set again, so that the check on recording does not depend on what playing and stopping did
    // to the pause.
    EmulationPaused = paused;
    ASSERT_TRUE(RecordNew(Path("paused_record.kmv"), false));
    EXPECT_EQ(EmulationPaused, paused);
    EXPECT_EQ(OsdCurrentMessage(), paused ? "Paused. Recording from start" : "Recording from start");
    Stop();
    // The pause is a global and is cleared here for whatever runs next.
    EmulationPaused = 0;
  }
}

}  // namespace
