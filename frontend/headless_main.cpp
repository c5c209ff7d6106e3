// Headless runner: loads a cartridge through LoadAndStartRom, prints its
// header, name, checksum and CRC-32, and steps frames without a window.
// Games inside archives are opened as the program opens them (a member may
// be named after a '|', as in pack.zip|game.bin); with no one to ask, an
// archive of several games needs its member named.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"

#include "core/services.h"
#include "core/z80_map.h"
#include "host/archive.h"
#include "host/archive_obtain.h"
#include "host/temp_files.h"
#include "video/vdp/vdp.h"

namespace {

// Status 2 is kept for command-line mistakes; a game that cannot be started ends with 1 instead,
// so a script can tell the two apart.
int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s ROM [--frames N]\n  ROM may be an archive, or archive|member\n", program);
  return 2;
}

// The label is padded to 22 columns, as in the numeric lines, so the values line up. The quotes
// make the padding blanks of a header field visible.
void PrintText(const char* label, const char* text) { std::printf("%-22s \"%s\"\n", label, text); }

// The text fields go through %s, so each must be zero-terminated in the parsed record.
void PrintHeader(const RomInfo& r) {
  PrintText("System", r.SystemName);
  PrintText("Maker and date", r.MakerDate);
  PrintText("Domestic name", r.DomesticName);
  PrintText("Overseas name", r.OverseasName);
  PrintText("Type", r.Type);
  PrintText("Serial and version", r.SerialVersion);
  std::printf("%-22s 0x%04X\n", "Header checksum", r.Checksum);
  PrintText("I/O support", r.IoSupport);
  std::printf("%-22s 0x%08X\n", "ROM start", r.RomStart);
  std::printf("%-22s 0x%08X\n", "ROM end", r.RomEnd);
  std::printf("%-22s 0x%08X\n", "ROM size (header)", r.RomSize);
  // The marker is printed as twelve hex bytes, not as text. Its line is ended by the line break
  // that opens the next printf.
  std::printf("%-22s", "RAM marker");
  for (int i = 0; i < 12; ++i) std::printf(" %02X", r.RamMarker[i]);
  std::printf("\n%-22s 0x%08X\n", "SRAM start", r.SramStart);
  std::printf("%-22s 0x%08X\n", "SRAM end", r.SramEnd);
  PrintText("Modem", r.Modem);
  PrintText("Notes", r.Notes);
  PrintText("Regions", r.Regions);
}

// No dialog here: the candidates are listed and nothing is chosen.
int ListCandidates(const std::string&, const std::vector<ArchiveCandidate>& candidates) {
  // Standard error keeps this list apart from the report, which goes to standard output.
  std::fprintf(stderr, "kivo-headless: the archive holds %zu files; name one as ARCHIVE|MEMBER:\n",
               candidates.size());
  for (const ArchiveCandidate& c : candidates) std::fprintf(stderr, "  %s\n", c.Name.c_str());
  return -1;
}

// The archive front end, as the program installs it.
void InstallArchives() {
  InitTempFolder();
  PurgeRecordedTempFiles();
  BuildArchiveFormatRegistry();
  // The Shell entries must be filled before main calls LoadAndStartRom, because the ROM argument
  // may name an archive.
  Shell.ObtainFile = ObtainFile;
  Shell.LastObtainFailure = [] { return LastObtainFailure(); };
  Shell.DeleteTempFilesOfPurpose = DeleteTempFilesOfPurpose;
  Shell.ArchiveFormatIndex = ArchiveFormatIndex;
  ChooseFileHook = ListCandidates;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(argv[0]);
  std::string rom;
  // Sixty frames are one second at the NTSC rate and 1.2 seconds at the PAL rate.
  long frames = 60;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The option may stand before or after the ROM; when it is repeated, the last number counts.
    if (a == "--frames") {
      if (i + 1 >= argc) return Usage(argv[0]);
      char* end = nullptr;
      // strtol reports overflow through errno and does not clear it, so an older error has to be
      // wiped first.
      errno = 0;
      frames = std::strtol(argv[++i], &end, 10);
      // errno catches numbers too large for a long, *end catches trailing text such as "60x", and
      // the range test refuses negatives and more than 100 million. A count of 0 is valid: the
      // game is loaded and described, and no frame runs.
      if (errno || !end || *end || frames < 0 || frames > 100000000) {
        std::fprintf(stderr, "kivo-headless: --frames needs a whole number of frames, got '%s'\n",
                     argv[i]);
        return 2;
      }
    } else if (rom.empty()) {
      rom = a;
    } else {
      return Usage(argv[0]);
    }
  }
  if (rom.empty()) return Usage(argv[0]);

  // What the window's creation does for the core at program start.
  InitCoreAtProgramStart();
  StartIdleBios();
  InstallArchives();

  int result = LoadAndStartRom(rom);
  // Just 1 means a running system. This early return bypasses the clean-up at the end of main, so
  // temporary files are deleted here too.
  if (result != 1) {
    DeleteAllTempFiles();
    std::fprintf(stderr, "kivo-headless: cannot start '%s': %s\n", rom.c_str(),
                 RomLoadError.empty() ? "no system could be started" : RomLoadError.c_str());
    return 1;
  }

  std::printf("%-22s \"%s\"\n", "File", rom.c_str());
  std::printf("%-22s %d\n", "Detected type", DetectRomType(rom));
  std::printf("%-22s %u bytes\n", "Image size", RomSize);
  PrintHeader(*SystemFlags.LoadedGame);
  PrintText("RomName", RomName.c_str());
  // A mismatch with the header is reported and does not stop the run.
  std::printf("%-22s 0x%04X (%s the header)\n", "Computed checksum", CalcRomChecksum(),
              CalcRomChecksum() == SystemFlags.LoadedGame->Checksum ? "matches" : "differs from");
  std::printf("%-22s 0x%08X\n", "CRC-32", RomCrc32());
  std::printf("%-22s %s, %s\n", "Region", SystemFlags.Overseas ? "overseas" : "domestic",
              SystemFlags.Pal ? "PAL (50 Hz)" : "NTSC (60 Hz)");

  long lagFrames = 0;
  for (long f = 0; f < frames; ++f) {
    // Raised again before each frame, and a frame that leaves it raised counts as lag. Raised once
    // before the loop, it would stay 0 after the first frame that cleared it.
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
    if (ControllerPortBlock.LagFlag) ++lagFrames;
  }
  // Both checksums start from 0 and cover the memories after the last frame, so two runs of equal
  // length can be compared by this one line. sizeof needs arrays here; a pointer would give its
  // own size.
  uLong ramCrc = crc32(0L, Main68kRam, sizeof Main68kRam);
  uLong z80Crc = crc32(0L, Z80Ram, sizeof Z80Ram);
  std::printf(
      "Ran %ld frames of %u lines (%u visible): %ld lag frames, work RAM CRC-32 0x%08lX, Z80 RAM "
      "CRC-32 0x%08lX\n",
      frames, Vdp.Lines_Total, Vdp.Lines_Visible, lagFrames, ramCrc, z80Crc);
  DeleteAllTempFiles();
  return 0;
}
