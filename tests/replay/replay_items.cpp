/*
 * Builds the list of items to replay from the data folder, the assembled images, two CD discs that
 * have no file, and the pins that match none of these. An item that cannot run is not dropped: it
 * stays in the list with the reason in absent. Items() gathers the candidates through MakeItem,
 * then walks the pin folder to find names it has not met, and sorts the result. An item's name is
 * also the path of its pin, so the naming here and in PinPath must agree.
 */
#include "replay_items.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <system_error>

#include "support/data.h"

namespace replay {

namespace fs = std::filesystem;

namespace {

// The error_code form does not throw, so a path that cannot be examined simply counts as not
// there.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Every file below a data subfolder with one of the extensions, sorted.
std::vector<fs::path> FilesBelow(const std::string& subdir, const std::vector<std::string>& extensions) {
  // Extensions are compared exactly, so .ISO does not match .iso. An error while walking ends the
  // search and keeps the files found so far.
  std::vector<fs::path> out;
  const fs::path dir = kivo_test::DataSubdir(subdir);
  if (dir.empty()) return out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (std::find(extensions.begin(), extensions.end(), it->path().extension().string()) != extensions.end())
      out.push_back(it->path());
  }
  // A directory is walked in no specified order; sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Forward slashes are used on every host, so a file game.32x in folder a below 32x is named
// 32x/a/game.32x and finds the same pin everywhere.
std::string DataName(const std::string& subdir, const fs::path& file) {
  return subdir + "/" + fs::relative(file, kivo_test::DataSubdir(subdir)).generic_string();
}

std::vector<fs::path> MarsBoot() {
  const fs::path dir = KIVO_MARS_IMAGES;
  return {dir / "boot_68k.bin", dir / "boot_master.bin", dir / "boot_slave.bin"};
}

fs::path CdBoot() { return fs::path(KIVO_SEGACD_IMAGES) / "boot_main.bin"; }

// Why the boot ROMs cannot be had, or empty.
std::string BootAbsent(const std::vector<fs::path>& boot) {
  for (const fs::path& b : boot)
    if (!Exists(b)) return "its boot ROM " + b.string() + " was not assembled (the m68k or sh4 binutils are missing)";
  return "";
}

// The boot ROMs are checked for the list set here, which only kMars fills. A caller that changes
// item.boot afterwards has to look for those files itself.
Item MakeItem(const std::string& name, const fs::path& file, Kind kind) {
  Item item;
  item.name = name;
  item.kind = kind;
  item.file = file;
  if (kind == Kind::kMars) item.boot = MarsBoot();
  item.busyBoot = kind == Kind::kCd;
  item.absent = BootAbsent(item.boot);
  return item;
}

// The assembled test images named by the build, "|" between paths.
std::vector<fs::path> Cartridges() {
  // Empty pieces are skipped: "a.bin||b.32x" gives two paths.
  std::vector<fs::path> out;
  std::istringstream in(KIVO_REPLAY_CARTRIDGES);
  for (std::string path; std::getline(in, path, '|');)
    if (!path.empty()) out.emplace_back(path);
  return out;
}

}  // namespace

fs::path PinFolder() { return kivo_test::FixtureDir() / "pins"; }

// The ending is added, not exchanged: roms/game.bin is pinned in roms/game.bin.pin. Items() relies
// on this when it turns pin paths back into names.
fs::path PinPath(const std::string& name) { return PinFolder() / (name + ".pin"); }

// The first seven columns are common to the three kinds; kMars and kCd each add three of their
// own, which makes ten.
std::vector<std::string> Columns(Kind kind) {
  std::vector<std::string> c = {"work_ram", "z80_ram", "vram", "cram", "vsram", "picture", "sound"};
  if (kind == Kind::kMars) c.insert(c.end(), {"sdram", "frame_buffers", "palette_32x"});
  if (kind == Kind::kCd) c.insert(c.end(), {"prg_ram", "word_ram", "pcm_ram"});
  return c;
}

std::vector<Item> Items() {
  std::vector<Item> items;
  std::error_code ec;
  // Remembered for later, because a missing data folder changes how pins without an item are
  // reported.
  const bool data = fs::is_directory(kivo_test::DataDir(), ec);
  for (const fs::path& f : kivo_test::DataFiles("roms", {".bin", ".md", ".smd", ".gen"}))
    items.push_back(MakeItem(DataName("roms", f), f, Kind::kGenesis));
  for (const fs::path& f : FilesBelow("32x", {".32x"})) items.push_back(MakeItem(DataName("32x", f), f, Kind::kMars));
  for (const fs::path& f : FilesBelow("cd", {".iso", ".cue"})) items.push_back(MakeItem(DataName("cd", f), f, Kind::kCd));

  for (const fs::path& f : Cartridges()) {
    const Kind kind = f.extension() == ".32x" ? Kind::kMars : Kind::kGenesis;
    Item item = MakeItem("assembled/" + f.filename().string(), f, kind);
    // Replaces a reason about boot ROMs that MakeItem may have set, as the missing image itself
    // matters more.
    if (!Exists(f)) item.absent = "it was not assembled (the m68k or sh4 binutils are missing): " + f.string();
    items.push_back(item);
  }
  {
    // The CD test disc around the assembled programs of tests/segacd, on the
    // assembled boot ROM.
    Item item = MakeItem("assembled/cd_test_disc.iso", {}, Kind::kCd);
    // There is no file to open for this item; writtenDisc is 1 here and 2 for the busy disc below,
    // which tells the two apart.
    item.writtenDisc = 1;
    item.busyBoot = false;
    // Set after MakeItem has done its boot check, so the loop below looks for boot_main.bin along
    // with the two programs. If several are missing, the last one is named.
    item.boot = {CdBoot()};
    const fs::path dir = KIVO_SEGACD_IMAGES;
    for (const char* part : {"boot_main.bin", "ip.bin", "sp.bin"})
      if (!Exists(dir / part)) item.absent = "its program " + (dir / part).string() + " was not assembled (the m68k binutils are missing)";
    items.push_back(item);
  }
  {
    // The busy CD machine of the state tests: its own boot ROM keeps every
    // CD chip at work on a disc of numbered sectors.
    Item item = MakeItem("assembled/cd_busy_disc.iso", {}, Kind::kCd);
    item.writtenDisc = 2;
    items.push_back(item);
  }

  // Pins whose item is not here.
  std::map<std::string, bool> known;
  // Taken once the real items are complete, so that the walk below adds only pins that none of
  // them claims.
  for (const Item& i : items) known[i.name] = true;
  bool dataPinned = false;
  for (auto it = fs::recursive_directory_iterator(PinFolder(), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() != ".pin") continue;
    std::string name = fs::relative(it->path(), PinFolder()).generic_string();
    // Cuts the four characters of .pin, the reverse of PinPath: roms/game.bin.pin becomes
    // roms/game.bin.
    name.resize(name.size() - 4);
    if (known.count(name)) continue;
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    const bool ofData = name.rfind("assembled/", 0) != 0;
    if (ofData && !data) {
      dataPinned = true;  // one item says it for all of them
      continue;
    }
    // A pin without its item becomes an entry that only carries a reason, so a renamed or lost
    // game shows up instead of vanishing from the run.
    Item item;
    item.name = name;
    item.absent = ofData ? "it is pinned, but the data folder " + kivo_test::DataDir().string() + " does not hold it"
                         : "it is pinned, but the build does not name it among the assembled test images";
    items.push_back(item);
  }
  // Without the folder, this one entry stands for the whole of its games, and mentions pinned ones
  // only if the walk met some.
  if (!data) {
    Item item;
    item.name = "data_folder";
    item.absent = "the data folder " + kivo_test::DataDir().string() +
                  " is missing: set KIVO_DATA to a folder laid out like ../shared/data (roms/, 32x/, cd/)" +
                  (dataPinned ? "; its pinned games are not replayed" : "");
    items.push_back(item);
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
  return items;
}

}  // namespace replay
