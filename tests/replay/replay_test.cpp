// A game takes the same course on the next build: every item of
// replay_items.h replayed under the fixed input of replay_input.h, on the
// whole machine headless as the program runs a frame, against its pin file
// in tests/data/pins/. The first checkpoint that differs fails the case,
// naming the item, the frame and each memory that differs. With
// KIVO_WRITE_PINS set to a folder the cases write their pins there instead
// (scripts/write-pins.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "host/present.h"
#include "host/update.h"
#include "mars/mars.h"
#include "pin_file.h"
#include "replay_hash.h"
#include "replay_input.h"
#include "replay_items.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "segacd/cd_memory.h"
#include "segacd/pcm.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "support/case_name.h"
#include "support/cd_boot.h"
#include "support/data.h"
#include "support/shell/movie_machine.h"
#include "tests/segacd/test_disc.h"
#include "video/vdp/vdp.h"

namespace replay {

// gtest prints a case by its name.
void PrintTo(const Item& item, std::ostream* os) { *os << item.name; }

namespace {

namespace fs = std::filesystem;

// Frames between two checkpoints. The column text of the sound and the pin header spell out this
// 60, and the number of lines in a pin is kInputFrames divided by it, so a change touches the
// texts and every pin.
constexpr int kLineEvery = 60;

// What each column hashes, for the pin files' header and the messages.
struct ColumnText {
  // The key that Text() looks up; it has to be spelled as Columns() gives it.
  const char* name;
  const char* what;  // in a message: "<what> differs"
  const char* hashed;
};
// The order of this table does not matter, as it is searched by name. The order of the hashes in a
// pin line is set by Columns() and TakeLine().
const ColumnText kColumnTexts[] = {
    {"work_ram", "work RAM", "work RAM, the 64 KB at 0xFF0000-0xFFFFFF in address order"},
    {"z80_ram", "Z80 RAM", "Z80 RAM, the 8 KB at 0x0000-0x1FFF in address order"},
    {"vram", "VRAM", "VRAM, 64 KB in VDP address order"},
    {"cram", "CRAM", "CRAM, the 64 colour words"},
    {"vsram", "VSRAM", "VSRAM, the 40 V-scroll words"},
    {"picture", "the picture",
     "the picture as shown: of the 32-bit frame buffer, the visible lines (224 or 240) of the visible columns (256 or "
     "320 from column 8), line by line, each pixel a 32-bit value"},
    {"sound", "the sound",
     "the sound of the 60 frames that end at the line: each frame's mix buffer, sample by sample, left then right, "
     "each a 32-bit signed value"},
    {"sdram", "32X SDRAM", "32X SDRAM, 256 KB in SH2 address order"},
    {"frame_buffers", "the 32X frame buffers", "the 32X frame buffers, 0 then 1, 128 KB each in address order"},
    {"palette_32x", "the 32X palette", "the 32X palette, its 256 colour words as written"},
    {"prg_ram", "CD program RAM", "CD program RAM, 512 KB in sub-CPU address order"},
    {"word_ram", "CD word RAM",
     "CD word RAM: the 256 KB of the 2M layout, then the 1M banks 0 and 1 (128 KB each), each in address order"},
    {"pcm_ram", "CD PCM RAM", "the PCM chip's 64 KB wave RAM in address order"},
};

const ColumnText& Text(const std::string& column) {
  for (const ColumnText& t : kColumnTexts)
    if (column == t.name) return t;
  // Static, because the function returns a reference. A column missing from the table gives a
  // vague message instead of a failure inside the report.
  static const ColumnText unknown{"?", "an unknown column", ""};
  return unknown;
}

// `text` as lines of at most 78 characters, the first after `first`, the
// others after `next`.
void Wrap(std::vector<std::string>& out, const std::string& text, const std::string& first, const std::string& next) {
  // The text is split at white space, so runs of blanks in it shrink to one.
  std::istringstream words(text);
  std::string line = first;
  bool empty = true;
  for (std::string w; words >> w;) {
    // The 1 is the blank before the word. The first word of a line is taken whatever its length,
    // so a word longer than the limit gets a line of its own and no line is left with its prefix
    // alone.
    if (!empty && line.size() + 1 + w.size() > 78) {
      out.push_back(line);
      line = next;
      empty = true;
    }
    // The prefix brings its own indent, so a blank is put in front of the second and later words
    // only.
    line += (empty ? "" : " ") + w;
    empty = false;
  }
  // The last line is still open when the words run out. A text without words gives one line that
  // holds `first`.
  out.push_back(line);
}

std::vector<std::string> Header(const Item& item) {
  std::vector<std::string> h;
  Wrap(h,
       "Replay pin of " + item.name +
           ": its course under the input named below, run on the whole machine headless as the program runs each "
           "frame (the pads set, the frame function with its sound), from a start with empty save RAM and backup RAM "
           "folders; pad 1 six buttons, pad 2 three buttons. Compared by kivo_tests_replay (CTest label \"replay\"); "
           "written by scripts/write-pins.sh. Pins change only on purpose: the commit that changes them says which "
           "fault it mends and why the new behaviour is right.",
       "", "");
  h.push_back("");
  Wrap(h,
       "Each line after \"columns\" follows the frame it counts (every 60th): per column an FNV-1a 64 hash (offset "
       "basis 0xcbf29ce484222325, prime 0x100000001b3) over bytes in this order, 16-bit and 32-bit values high byte "
       "first:",
       "", "");
  for (const std::string& c : Columns(item.kind)) Wrap(h, c + ": " + Text(c).hashed, "  ", "      ");
  Wrap(h, "state: the same hash of the whole state block (the save-state image) after the last frame, its bytes in order.",
       "", "  ");
  Wrap(h, "crc32, boot: the CRC-32 (zip's) of the item's file and of each boot ROM it runs on.", "", "  ");
  return h;
}

// The item's files for this run: the disc written here, the boot ROMs.
struct Files {
  // PrepareFiles() fills this. The CRCs of the pin and Start() then use the same paths, so what is
  // pinned is what runs.
  fs::path file;
  std::vector<fs::path> boot;
};

// Stands beside the sram and bram folders that Start() empties, so the discs and boot ROMs written
// here are still there when the machine opens them.
fs::path RunFolder() { return movie_test::TempFolder() / "replay"; }

bool PrepareFiles(const Item& item, Files& files, std::string& why) {
  // The item's own files are the default, and the cases below replace what has to be written for
  // this run. It must run before the CRCs are taken, as those read the files from disk.
  files.file = item.file;
  files.boot = item.boot;
  const fs::path dir = RunFolder();
  fs::create_directories(dir);
  if (item.busyBoot) {
    files.boot = {dir / "cd_busy_boot.bin"};
    test_disc::WriteFile(files.boot[0], cd_boot::BusyBootRom());
  }
  if (item.writtenDisc == 1) {
    test_disc::Images images;
    // On failure `why` holds the reason and the case fails with it.
    if (!test_disc::LoadImages(images, &why)) return false;
    files.file = test_disc::WriteIso(test_disc::Build(images), dir);
  } else if (item.writtenDisc == 2) {
    files.file = dir / "cd_busy_disc.iso";
    test_disc::WriteFile(files.file, cd_boot::IsoImage(400));
  }
  return true;
}

uint32_t FileCrc(const fs::path& p) {
  const std::vector<uint8_t> bytes = kivo_test::ReadFileBytes(p);
  return Crc32(bytes.data(), bytes.size());
}

void EmptyFolder(const fs::path& dir) {
  // Errors are passed over. The folder itself stays and is created if it was not there; its
  // contents go.
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

// Starts the item as the program opens a file, every run from the same
// files: the save RAM and backup RAM folders empty. Empty, or why not.
std::string Start(const Item& item, const Files& files) {
  movie_test::InitOnce();
  // The ROM of the case before is closed before the folders are emptied, so anything written there
  // on closing cannot reach this run.
  CloseRom();
  EmptyFolder(movie_test::TempFolder() / "sram");
  EmptyFolder(movie_test::TempFolder() / "bram");
  BramPath = "bram/";
  // HashPicture() reads the 32-bit frame buffer, so the picture has to be drawn at that depth.
  ColorDepth32 = 1;
  Country = item.kind == Kind::kCd ? 1 : -1;
  // The three paths follow the order given at Item::boot: 68000, master, slave. A 32X item that
  // gets this far must have all three.
  if (item.kind == Kind::kMars) {
    Mars68kBiosPath = files.boot[0].string();
    MarsMasterBiosPath = files.boot[1].string();
    MarsSlaveBiosPath = files.boot[2].string();
  }
  if (item.kind == Kind::kCd) {
    UsaCdBiosPath = files.boot[0].string();
    PcmEnabled = CddaEnabled = 1;
  }
  if (movie_test::Start(files.file) != 1) return "it does not start: " + RomLoadError;
  // The counters are globals that a case before may have moved. RunInput() counts on from here, so
  // each run begins at zero.
  FrameCount = LagCount = LagCountTotal = 0;
  // RunInput() calls this pointer each frame without a test of its own.
  if (!FrameRender) return "it started no frame function";
  return "";
}

void HashPicture(Fnv& h) {
  const int width = PictureWidth(), lines = PictureLines();
  for (int y = 0; y < lines; ++y)
    for (int x = 0; x < width; ++x) h.Long(FrameBuffer32[y * kLineBufferWidth + 8 + x]);
}

void HashSound(Fnv& h) {
  // The second bound keeps the loop inside the mix buffers should a frame count more samples than
  // they hold. The cast keeps the bits of a negative sample: -1 is hashed as 0xFFFFFFFF.
  for (int i = 0; i < SamplesPerFrame && i < kMixBufferSamples; ++i) {
    h.Long(static_cast<uint32_t>(MixBufferLeft[i]));
    h.Long(static_cast<uint32_t>(MixBufferRight[i]));
  }
}

// The hashes carry no names, so they must be pushed in the order of Columns(kind): 7 for a Genesis
// item, 10 for a 32X or CD item. The sound comes in from outside because it builds up over 60
// frames, while the other columns are taken at this moment.
PinLine TakeLine(Kind kind, int frames, const Fnv& sound) {
  PinLine line;
  line.frames = frames;
  // Every column gets a fresh hash, so a difference in one memory does not spread to the columns
  // after it.
  auto add = [&](const std::function<void(Fnv&)>& hash) {
    Fnv h;
    hash(h);
    line.hashes.push_back(h.value);
  };
  add([](Fnv& h) { h.HostWords(Main68kRam, kMain68kRamSize); });
  add([](Fnv& h) { h.Bytes(Z80Ram, kZ80RamSize); });
  add([](Fnv& h) { h.HostWords(Vram, kVramSize); });
  add([](Fnv& h) { h.Words(CramVsram.Cram, 64); });
  add([](Fnv& h) { h.Words(CramVsram.Vsram, 40); });
  add(HashPicture);
  line.hashes.push_back(sound.value);
  if (kind == Kind::kMars) {
    add([](Fnv& h) { h.Bytes(MarsSdram, kMarsSdramSize); });
    // Both buffers go into one hash in a fixed order, so the same two pictures in swapped buffers
    // give another value.
    add([](Fnv& h) {
      h.Words(MarsFrameBuffers[0], kMarsFrameBufferWords);
      h.Words(MarsFrameBuffers[1], kMarsFrameBufferWords);
    });
    add([](Fnv& h) { h.Words(MarsPalette.Raw, 256); });
  }
  if (kind == Kind::kCd) {
    add([](Fnv& h) { h.HostWords(PrgRam, kPrgRamSize); });
    // Both layouts are hashed whichever one is in use, 512 KB in all.
    add([](Fnv& h) {
      h.HostWords(WordRam.Image2M, kWordRam2MSize);
      h.HostWords(WordRam.Bank[0], kWordRam1MSize);
      h.HostWords(WordRam.Bank[1], kWordRam1MSize);
    });
    add([](Fnv& h) { h.Bytes(PcmWaveRam, kPcmWaveRamSize); });
  }
  return line;
}

uint64_t StateHash() {
  // The buffer is allocated once and used again by later cases. Only the `n` bytes that
  // StateBuild() reports are hashed, so bytes left from a longer block do not count.
  static std::vector<uint8_t> block(kStateBufferSize);
  const size_t n = StateBuild(block.data(), block.size());
  Fnv h;
  h.Bytes(block.data(), n);
  return h.value;
}

// Runs the input from the start; after every 60th frame hands the line to
// `line`, which returns false to stop. True when the whole input ran.
bool RunInput(Kind kind, const std::function<bool(const PinLine&)>& line) {
  const std::vector<PadFrame>& input = Input();
  Fnv sound;
  for (int f = 0; f < kInputFrames; ++f) {
    // The order within a frame is part of what the pins fix: the pads are set before the frame
    // reads them, the lag flag is raised before the frame and counted after it, and the sound is
    // hashed before the next frame can replace the mix buffers.
    ApplyPads(input[static_cast<size_t>(f)]);
    ++FrameCount;
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
    CountLagFrame();
    HashSound(sound);
    // `f` counts from 0, so the first line is taken after f = 59 and is labelled 60.
    if ((f + 1) % kLineEvery == 0) {
      if (!line(TakeLine(kind, f + 1, sound))) return false;
      sound = Fnv{};
    }
  }
  return true;
}

// Where the pins are written instead of compared, or empty.
fs::path WriteFolder() {
  const char* v = std::getenv("KIVO_WRITE_PINS");
  // An empty value counts as not set, and the case then compares.
  return v != nullptr && *v ? fs::path(v) : fs::path{};
}

// The first differing line as a message: the frame and each memory.
std::string Mismatch(const std::string& name, const std::vector<std::string>& columns, const PinLine& expected,
                     const PinLine& actual, int agreedUpTo) {
  // Both lines must hold one hash per column. If work_ram and picture differ, the text reads "work
  // RAM, the picture differ", followed by a line with the two hashes of each.
  std::string what, detail;
  int differing = 0;
  for (size_t c = 0; c < columns.size(); ++c) {
    if (expected.hashes[c] == actual.hashes[c]) continue;
    // The count goes up after it is tested, so the comma comes from the second memory on.
    what += (differing++ ? ", " : "") + std::string(Text(columns[c]).what);
    detail += "\n  " + columns[c] + ": expected " + Hex16(expected.hashes[c]) + ", got " + Hex16(actual.hashes[c]);
  }
  return name + ": at frame " + std::to_string(actual.frames) + " " + what + (differing == 1 ? " differs" : " differ") +
         " from the pin (" + (agreedUpTo == 0 ? std::string("its first line") : "frame " + std::to_string(agreedUpTo) + " agreed") +
         ")" + detail;
}

class Replay : public ::testing::TestWithParam<Item> {};

TEST_P(Replay, TakesThePinnedCourse) {
  const Item& item = GetParam();
  if (!item.absent.empty()) GTEST_SKIP() << item.name << ": not replayed: " << item.absent;
  Files files;
  std::string why;
  ASSERT_TRUE(PrepareFiles(item, files, why)) << item.name << ": " << why;

  Pin pin;
  pin.item = item.name;
  pin.crc = FileCrc(files.file);
  // The file name is kept without its folder, so a pin does not depend on where the boot ROMs lie.
  for (const fs::path& b : files.boot) pin.boot.emplace_back(b.filename().string(), FileCrc(b));
  pin.input = kInputName;
  pin.inputFrames = kInputFrames;
  pin.inputHash = InputHash();
  pin.columns = Columns(item.kind);

  const fs::path writeTo = WriteFolder();
  if (!writeTo.empty()) {
    const std::string error = Start(item, files);
    ASSERT_EQ(error, "") << item.name;
    // The callback never stops the run, so the state hash below is of the machine after the last
    // frame, as in a comparison.
    RunInput(item.kind, [&](const PinLine& l) {
      pin.lines.push_back(l);
      return true;
    });
    pin.state = StateHash();
    // The name holds a folder: roms/game.bin goes to roms/game.bin.pin below the target, which is
    // why the parent folder is created first.
    const fs::path path = writeTo / (item.name + ".pin");
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is closed at the end of this statement. Binary mode
    // keeps the line ends as PinText() gives them.
    std::ofstream(path, std::ios::binary) << PinText(pin, Header(item));
    std::printf("wrote %s\n", path.string().c_str());
    return;
  }

  const fs::path path = PinPath(item.name);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    GTEST_SKIP() << item.name << ": not replayed: it has no pin file " << path.string()
                 << " (scripts/write-pins.sh writes one)";
  Pin expected;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_TRUE(ReadPin(text.str(), expected, why)) << path.string() << ": " << why;
  ASSERT_EQ(expected.item, item.name) << path.string() << " pins another item";
  // Another file under the same name would take another course, so this is a skip and not a
  // failure.
  if (expected.crc != pin.crc)
    GTEST_SKIP() << item.name << ": not replayed: its CRC-32 is " << Hex8(pin.crc) << ", the pinned file's "
                 << Hex8(expected.crc) << " (another file of that name)";
  // Names, CRCs and order all have to match, so a master and a slave ROM that changed places count
  // as other boot ROMs.
  if (expected.boot != pin.boot) {
    std::string boot;
    for (const auto& [name, crc] : pin.boot) boot += " " + name + " " + Hex8(crc);
    GTEST_SKIP() << item.name << ": not replayed: its boot ROMs (" << boot << " ) are not the pinned ones";
  }
  // The input belongs to the build and not to the user's data folder, so a difference here fails
  // the case instead of skipping it.
  ASSERT_TRUE(expected.input == pin.input && expected.inputFrames == pin.inputFrames &&
              expected.inputHash == pin.inputHash)
      << item.name << ": the pin was made with the input " << expected.input << " (" << expected.inputFrames
      << " frames, " << Hex16(expected.inputHash) << "), this build has " << pin.input << " (" << pin.inputFrames
      << " frames, " << Hex16(pin.inputHash) << ")";
  ASSERT_EQ(expected.columns, pin.columns) << path.string() << ": other columns than this build hashes";
  // The callback below indexes expected.lines without a bound check and relies on this. An input
  // of 3000 frames would need 50 lines.
  ASSERT_EQ(expected.lines.size(), static_cast<size_t>(kInputFrames / kLineEvery)) << path.string();

  const std::string error = Start(item, files);
  ASSERT_EQ(error, "") << item.name;
  size_t at = 0;
  std::string mismatch;
  const bool whole = RunInput(item.kind, [&](const PinLine& l) {
    const PinLine& e = expected.lines[at];
    // Checked before the hashes, as hashes taken after different numbers of frames say nothing
    // about each other.
    if (e.frames != l.frames) {
      mismatch = path.string() + ": its line " + std::to_string(at + 1) + " counts " + std::to_string(e.frames) +
                 " frames, not " + std::to_string(l.frames);
      return false;
    }
    if (e.hashes != l.hashes) {
      // The frame of the line before is the last one known to agree; 0 tells Mismatch() that there
      // is none.
      mismatch = Mismatch(item.name, pin.columns, e, l, at == 0 ? 0 : expected.lines[at - 1].frames);
      return false;
    }
    ++at;
    return true;
  });
  // The run stops early only when the callback returns false, and it sets `mismatch` each time it
  // does.
  if (!whole) FAIL() << mismatch;
  const uint64_t state = StateHash();
  // The state block is compared at the end, for differences that no hashed column showed. As hex
  // text, a failure prints the value as the pin file spells it.
  EXPECT_EQ(Hex16(state), Hex16(expected.state))
      << item.name << ": after frame " << kInputFrames << " the state block differs from the pin "
      << "(every line of hashes agreed)";
}

// The list is made when gtest registers the cases, before a test runs, so a KIVO_DATA set inside a
// test does not change it.
INSTANTIATE_TEST_SUITE_P(EveryItem, Replay, ::testing::ValuesIn(Items()),
                         kivo_test::CaseNameBy<Item>([](const Item& item) { return item.name; }));

}  // namespace
}  // namespace replay
