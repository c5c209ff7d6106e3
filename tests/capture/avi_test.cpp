// AVI capture: the files our writer makes, read back by a RIFF walker of the
// test and by ffprobe/ffmpeg when they are installed.
#include <cmath>
#include <cstdio>

#include "capture_fixture.h"
#include "frontend/actions.h"
#include "host/command_ids.h"
#include "host/osd.h"
#include "host/shell_links.h"
#include "host/host_fixture.h"

namespace {

// What a RIFF walk of an AVI file finds.
struct AviInfo {
  // Tells that the file begins with a RIFF header of type AVI. A chunk reaching past the end stops
  // the walk and still leaves this true, so tests check the counts as well.
  bool ok = false;
  // riffSize is the figure in the header, which leaves out the 8 bytes of the RIFF tag and of the
  // size itself; fileSize is what was read from disk.
  uint32_t riffSize = 0, fileSize = 0;
  uint32_t totalFrames = 0, width = 0, height = 0, streams = 0;
  uint32_t videoRate = 0, videoLength = 0;
  uint32_t audioRate = 0, audioChannels = 0, audioLength = 0;
  int videoChunks = 0, audioChunks = 0, indexEntries = 0;
  uint64_t audioBytes = 0;
  std::vector<std::string> frames;  // the pictures' bytes in order
};

AviInfo WalkAvi(const std::string& path) {
  AviInfo info;
  std::string f = ReadAll(path);
  info.fileSize = static_cast<uint32_t>(f.size());
  if (f.size() < 12 || f.compare(0, 4, "RIFF") != 0 || f.compare(8, 4, "AVI ") != 0) return info;
  info.riffSize = Le32(f, 4);
  // Carried from a stream's strh chunk to the strf that follows it, because the layout of strf
  // depends on the kind of stream.
  std::string streamType;
  // Walks chunks in [begin, end); lists are entered.
  std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
    while (at + 8 <= end) {
      std::string id = f.substr(at, 4);
      uint32_t size = Le32(f, at + 4);
      size_t body = at + 8;
      if (body + size > f.size()) return;
      if (id == "LIST") {
        // A list's body opens with a four-byte type, which is skipped to reach its first chunk.
        walk(body + 4, body + size);
      } else if (id == "avih") {
        info.totalFrames = Le32(f, body + 16);
        info.streams = Le32(f, body + 24);
        info.width = Le32(f, body + 32);
        info.height = Le32(f, body + 36);
      } else if (id == "strh") {
        streamType = f.substr(body, 4);
        if (streamType == "vids") {
          // The header stores a scale at 20 and a rate at 24, and their quotient is the frames per
          // second. The lower bound of 1 avoids a division by zero when the scale is 0.
          info.videoRate = Le32(f, body + 24) / std::max(1u, Le32(f, body + 20));
          info.videoLength = Le32(f, body + 32);
        } else {
          info.audioLength = Le32(f, body + 32);
        }
      } else if (id == "strf" && streamType == "auds") {
        info.audioChannels = Le16(f, body + 2);
        info.audioRate = Le32(f, body + 4);
      } else if (id == "00db") {
        // The digits are the stream number: pictures are expected in stream 0 and sound in stream
        // 1.
        ++info.videoChunks;
        info.frames.push_back(f.substr(body, size));
      } else if (id == "01wb") {
        ++info.audioChunks;
        info.audioBytes += size;
      } else if (id == "idx1") {
        // An index entry takes 16 bytes: chunk id, flags, offset and size.
        info.indexEntries = static_cast<int>(size / 16);
      }
      // Chunks start on even offsets, and the padding byte is not counted in the size. A body of 5
      // bytes moves the walk on by 6; without this the next id would be read one byte early.
      at = body + size + (size & 1);
    }
  };
  walk(12, f.size());
  info.ok = true;
  return info;
}

std::string gAviName;
// Stands in for the save dialog: it replaces the proposed name with gAviName and returns true, as
// if the user had confirmed.
bool ChooseAviName(std::string& name) {
  EXPECT_EQ(name, "Game.avi");  // the dialog starts with the game's name
  name = gAviName;
  return true;
}
bool CancelAviName(std::string&) { return false; }

class AviTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    gAviName = P("run.avi");
    AviSaveDialogHook = ChooseAviName;
    // These settings are globals that tests change, so they are set anew before each test. The
    // split limit is far above the longest capture here, 300 frames or about 65 MB, so a test that
    // wants a split must lower it.
    AviSplitMb = 1953;
    AviFitHeight = 1;
    AviSound = 1;
    AviSyncWithMovie = 0;
    SoundStereo = true;
    SoundRate = 44100;
    // 44100 samples a second at 60 frames a second make 735 for a frame.
    SamplesPerFrame = 735;
    Platform = &platform;
  }
  void TearDown() override {
    // Platform points at a member of this fixture, so it is cleared before that member is
    // destroyed.
    Platform = nullptr;
    CaptureTest::TearDown();
  }
  // One emulated frame as the frame function and the update hand it over:
  // the frame's sound, then its picture.
  void CaptureOne(int frame) {
    FillFrame32(frame);
    std::vector<int16_t> samples(735 * 2);
    // The values tell frames apart: frame 5 starts at 500, which the ffmpeg test looks for. The
    // largest, 299 * 100 + 1469 = 31369, still fits in 16 bits, so longer captures would need
    // another pattern.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(frame * 100 + static_cast<int>(i));
    if (AviSound) AviAddSound(735 * 4, samples.data());
    AviCaptureFrame();
  }
  // The picture the file should hold for a frame (320 x height, bottom-up).
  std::string Expected(int frame, int height, bool lines240 = false) {
    // This draws over FrameBuffer32, so call it after the capture is finished, not between
    // captured frames.
    FillFrame32(frame);
    // A row is 320 pixels of 3 bytes, 960 in all. The picture comes from the same converter the
    // capture uses, so a match shows that the file keeps the converted bytes, not that the
    // conversion itself is right.
    std::string out(static_cast<size_t>(960 * height), '\0');
    CaptureConvertFrame(true, lines240, 320, FrameBuffer32, reinterpret_cast<uint8_t*>(out.data()), kCaptureSource32,
                        height);
    return out;
  }
  FakePlatform platform;
};

TEST_F(AviTest, ThreeHundredFramesWithSoundMakeAValidFile) {
  ASSERT_EQ(AviToggleCommand(), 1);
  ASSERT_NE(AviFile, nullptr);
  EXPECT_EQ(AviCaptureRunning, 1);
  for (int i = 0; i < 300; ++i) CaptureOne(i);
  // The second toggle closes the file. It has to come before the walk, which reads the final sizes
  // and the index.
  AviToggleCommand();
  EXPECT_EQ(AviCaptureRunning, 0);
  EXPECT_EQ(AviFile, nullptr);

  AviInfo a = WalkAvi(P("run.avi"));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.riffSize + 8, a.fileSize);
  EXPECT_EQ(a.totalFrames, 300u);
  EXPECT_EQ(a.videoChunks, 300);
  EXPECT_EQ(a.videoLength, 300u);
  EXPECT_EQ(a.width, 320u);
  EXPECT_EQ(a.height, 224u);
  EXPECT_EQ(a.videoRate, 60u);
  EXPECT_EQ(a.streams, 2u);
  EXPECT_EQ(a.audioRate, 44100u);
  EXPECT_EQ(a.audioChannels, 2u);
  // The length counts samples per channel, 300 * 735 = 220500. At two channels of 16 bits they
  // take 4 bytes each, hence the factor in the byte count.
  EXPECT_EQ(a.audioLength, 300u * 735);
  EXPECT_EQ(a.audioBytes, 300u * 735 * 4);
  // One entry for each chunk: 300 pictures and 300 pieces of sound.
  EXPECT_EQ(a.indexEntries, 600);
  // Comparing inside the macro makes a failure print the frame number instead of two pictures of
  // 215040 bytes.
  for (int i : {0, 1, 150, 299}) EXPECT_EQ(a.frames[static_cast<size_t>(i)] == Expected(i, 224), true) << i;
}

// Returns what the command prints, or an empty string if it cannot be started. The exit status is
// not looked at, so callers judge by the output. Bytes are appended by count, which keeps the
// zeros in raw video and sound.
std::string RunCommand(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

bool HaveFfmpeg() { return std::system("ffprobe -version >/dev/null 2>&1 && ffmpeg -version >/dev/null 2>&1") == 0; }

TEST_F(AviTest, FfprobeReadsTheStreamsAndFfmpegDecodesOurPictures) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffprobe/ffmpeg not installed (Debian package ffmpeg): outside check skipped";
  ASSERT_EQ(AviToggleCommand(), 1);
  for (int i = 0; i < 300; ++i) CaptureOne(i);
  AviToggleCommand();
  std::string file = P("run.avi");
  std::string v = RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" + file + "'");
  EXPECT_NE(v.find("codec_name=rawvideo"), std::string::npos) << v;
  EXPECT_NE(v.find("width=320"), std::string::npos) << v;
  EXPECT_NE(v.find("height=224"), std::string::npos) << v;
  EXPECT_NE(v.find("r_frame_rate=60/1"), std::string::npos) << v;
  EXPECT_NE(v.find("nb_read_frames=300"), std::string::npos) << v;
  std::string s = RunCommand("ffprobe -v error -select_streams a:0 -show_entries "
                      "stream=codec_name,sample_rate,channels,nb_frames,start_time -of default=nw=1 '" + file + "'");
  EXPECT_NE(s.find("codec_name=pcm_s16le"), std::string::npos) << s;
  EXPECT_NE(s.find("sample_rate=44100"), std::string::npos) << s;
  EXPECT_NE(s.find("channels=2"), std::string::npos) << s;
  EXPECT_NE(s.find("nb_frames=220500"), std::string::npos) << s;  // 300 frames of 735 samples
  EXPECT_NE(s.find("start_time=0.000000"), std::string::npos) << s;

  // Decoded top-down BGR frames equal our pictures turned upright.
  std::string raw = RunCommand("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt bgr24 -");
  ASSERT_EQ(raw.size(), 300u * 960 * 224);
  for (int i : {0, 7, 123, 299}) {
    std::string e = Expected(i, 224);
    std::string upright;
    // The file stores the bottom row first and ffmpeg gives the top row first, so the rows are
    // taken from 223 down to 0 before comparing.
    for (int row = 223; row >= 0; --row) upright += e.substr(static_cast<size_t>(row) * 960, 960);
    EXPECT_EQ(raw.compare(static_cast<size_t>(i) * 960 * 224, 960 * 224, upright), 0) << "frame " << i;
  }
  std::string pcm = RunCommand("ffmpeg -v error -i '" + file + "' -f s16le -acodec pcm_s16le -");
  ASSERT_EQ(pcm.size(), 300u * 735 * 4);
  EXPECT_EQ(static_cast<int16_t>(Le16(pcm, 735 * 4 * 5)), 500);  // frame 5's first sample
}

TEST_F(AviTest, SplittingStartsNumberedFilesPastTheLimit) {
  AviSplitMb = 1;  // each frame is 215040 + 2940 bytes: a new file after five frames
  ASSERT_EQ(AviToggleCommand(), 1);
  for (int i = 0; i < 13; ++i) CaptureOne(i);
  AviToggleCommand();
  AviInfo a = WalkAvi(P("run.avi")), b = WalkAvi(P("run002.avi")), c = WalkAvi(P("run003.avi"));
  ASSERT_TRUE(a.ok && b.ok && c.ok);
  EXPECT_FALSE(fs::exists(P("run004.avi")));
  // A frame takes 217980 bytes with its sound. Four come to 871920, below 1 MB, and five to
  // 1089900, above it. The file that passes the limit keeps its fifth frame and the sixth opens
  // the next, so 13 frames fall into 5, 5 and 3.
  EXPECT_EQ(a.videoChunks, 5);
  EXPECT_EQ(b.videoChunks, 5);
  EXPECT_EQ(c.videoChunks, 3);
  EXPECT_EQ(a.totalFrames + b.totalFrames + c.totalFrames, 13u);
  EXPECT_EQ(b.frames[0] == Expected(5, 224), true);  // no picture lost at the split
  EXPECT_EQ(c.frames[2] == Expected(12, 224), true);
  // The index counts from zero, so index 1 is the second file and gets 002, padded to three
  // digits.
  EXPECT_EQ(AviSegmentName("/x/run.avi", 1), "/x/run002.avi");
  EXPECT_EQ(AviSegmentName("/x/run.avi", 99), "/x/run100.avi");
  // A dot in a folder's name must not be taken for the start of an extension; the number goes at
  // the end.
  EXPECT_EQ(AviSegmentName("/x.d/run", 2), "/x.d/run003");
}

TEST_F(AviTest, CleanCaptureGivesTheNewFileTheFramesSoundButNoPicture) {
  CleanAvi = 1;
  SystemFlags.RenderPending = 1;  // nothing to redraw: the picture stays the test's
  ASSERT_EQ(AviToggleCommand(), 1);
  for (int i = 0; i < 3; ++i) CaptureOne(i);
  AviToggleCommand();
  AviInfo a = WalkAvi(P("run.avi"));
  EXPECT_EQ(a.videoChunks, 3);
  EXPECT_EQ(a.audioChunks, 4);  // the sound at the start, then one per frame
}

TEST_F(AviTest, HeightAndRateFollowTheRegionAndFitSetting) {
  struct Case {
    int pal, fit;
    uint32_t set2;
    uint32_t height, rate;
  };
  // The height is 240 either because fitting is off, as in the second case, or because the picture
  // itself has 240 lines, as in the third. The rate follows the region alone: 60, or 50 for PAL.
  const Case cases[] = {{0, 1, 0x64, 224, 60}, {0, 0, 0x64, 240, 60}, {1, 1, 0x6C, 240, 50}, {1, 1, 0x64, 224, 50}};
  for (const Case& c : cases) {
    SystemFlags.Pal = c.pal;
    AviFitHeight = c.fit;
    FrameSet2 = c.set2;
    std::error_code ec;
    // Without this, a capture that wrote nothing could pass on the file of the case before. The
    // error code keeps a failed removal from throwing.
    fs::remove(P("run.avi"), ec);
    ASSERT_EQ(AviToggleCommand(), 1);
    CaptureOne(1);
    AviToggleCommand();
    AviInfo a = WalkAvi(P("run.avi"));
    EXPECT_EQ(a.height, c.height) << c.pal << c.fit;
    EXPECT_EQ(a.videoRate, c.rate);
    // Holds for the second case alone, where the file is 16 rows taller than the picture.
    if (c.height == 240 && c.set2 == 0x64) {
      // A 224-line picture in a 240-line file: 8 black rows at each edge.
      EXPECT_EQ(a.frames[0].substr(0, 960 * 8), std::string(960 * 8, '\0'));
      EXPECT_EQ(a.frames[0].substr(960 * 232), std::string(960 * 8, '\0'));
    }
  }
}

TEST_F(AviTest, MovieSyncWritesNothingWithoutAMovieButKeepsTheFileOpen) {
  AviSyncWithMovie = 1;
  ASSERT_EQ(AviToggleCommand(), 1);
  EXPECT_EQ(AviCaptureFrame(), 0);
  EXPECT_NE(AviFile, nullptr);
  // The capture asks the layer above for the movie's status.
  const auto status = ShellLinks.MovieStatus;
  ShellLinks.MovieStatus = [] { return int{kMoviePlaying}; };
  EXPECT_EQ(AviCaptureFrame(), 1);
  // ShellLinks is global, so the saved function goes back before anything else can ask for the
  // movie's status.
  ShellLinks.MovieStatus = status;
  AviToggleCommand();
  // The first call wrote no picture and the second wrote one, into the same file.
  EXPECT_EQ(WalkAvi(P("run.avi")).videoChunks, 1);
}

TEST_F(AviTest, CancelledDialogAndUnwritableFileLeaveCaptureOff) {
  AviSaveDialogHook = CancelAviName;
  EXPECT_EQ(AviToggleCommand(), 0);
  EXPECT_EQ(AviCaptureRunning, 0);
  EXPECT_TRUE(platform.boxes.empty());
  AviSaveDialogHook = ChooseAviName;
  gAviName = P("no/such/folder/run.avi");
  EXPECT_EQ(AviToggleCommand(), 0);
  EXPECT_EQ(AviCaptureRunning, 0);
  // One box for two refusals: cancelling the dialog stays silent, while the folder that does not
  // exist is reported.
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0],
            "Failed to open AVI file \"" + gAviName + "\".\nIt might be read-only or locked by another program.");
  SystemFlags.LoadedGame = nullptr;
  // The name is usable again, which leaves the missing game as the reason for the refusal.
  gAviName = P("run.avi");
  EXPECT_EQ(AviToggleCommand(), 0);  // no game: nothing starts
}

TEST_F(AviTest, WithoutAviSoundTheFileHasNoSoundTrack) {
  AviSound = 0;
  // Clean capture puts an extra piece of sound at the start of a file, so it is switched on to
  // show that this path too stays silent without AVI sound.
  CleanAvi = 1;
  SystemFlags.RenderPending = 1;
  ASSERT_EQ(AviToggleCommand(), 1);
  CaptureOne(0);
  AviToggleCommand();
  AviInfo a = WalkAvi(P("run.avi"));
  EXPECT_EQ(a.streams, 1u);
  EXPECT_EQ(a.audioChunks, 0);
}

}  // namespace

namespace {

// The capture commands as the window's dispatch runs them.
TEST_F(AviTest, CommandsStartStopAndSwitch) {
  struct Toggle {
    int id;
    int* flag;
  };
  const Toggle toggles[] = {{ID_SYNC_AVI_WITH_MOVIE, &AviSyncWithMovie},
                            {ID_AVI_SOUND, &AviSound},
                            {ID_CLEAN_AVI, &CleanAvi},
                            {ID_AVI_FIT_HEIGHT, &AviFitHeight}};
  for (const Toggle& t : toggles) {
    int before = *t.flag;
    ActionCommand(t.id);
    EXPECT_EQ(*t.flag, !before) << t.id;
    // The second run of the command restores the flag, so the capture below works with the
    // settings from SetUp.
    ActionCommand(t.id);
    EXPECT_EQ(*t.flag, before) << t.id;
  }
  // The command hands back the new state of the capture, 1 when it has started and 0 when it has
  // stopped.
  EXPECT_EQ(ActionCommand(ID_AVI), 1);
  EXPECT_EQ(AviCaptureRunning, 1);
  CaptureOne(0);
  EXPECT_EQ(ActionCommand(ID_AVI), 0);
  EXPECT_EQ(AviCaptureRunning, 0);
  EXPECT_EQ(OsdCurrentMessage(), "AVI capture stopped (" + P("run.avi") + ")");  // where the file went
  EXPECT_EQ(WalkAvi(P("run.avi")).videoChunks, 1);
  FillFrame32(0);
  EXPECT_EQ(ActionCommand(ID_SCREEN_SHOT), 1);
  EXPECT_TRUE(fs::exists(P("Game_000.png")));
}

}  // namespace
