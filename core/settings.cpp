/*
 * Defines the user options with their starting values, and turns a configured path into a host
 * path under ProgramFolder.
 */
#include "core/settings.h"

#include "core/services.h"

int Country = -1;
int CountryOrder[3] = {0, 1, 2};
int MainSh2Speed = 100;
int SlaveSh2Speed = 100;
int AutoFixChecksum = 0;
int PerfectSynchro = 0;
std::string GenesisBiosPath = "./";
std::string UsaCdBiosPath = "./";
std::string EuropeCdBiosPath = "./";
std::string JapanCdBiosPath = "./";
std::string Mars68kBiosPath = "./";
std::string MarsMasterBiosPath = "./";
std::string MarsSlaveBiosPath = "./";
int Contrast = 100;
int Brightness = 100;
int RedMax = 255;
int GreenMax = 255;
int BlueMax = 255;
int Greyscale = 0;
int Invert = 0;
int PinkBackground = 0;
std::string IpsPatchPath = "./";

std::string ResolveProgramPath(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  // An empty path stays empty instead of becoming the program folder itself.
  if (p.empty() || p[0] == '/' || ProgramFolder.empty()) return p;
  std::string base = ProgramFolder;
  for (char& c : base)
    if (c == '\\') c = '/';
  // The return above rules out an empty base, which back() requires. "/opt/app" with "bios\a.bin"
  // gives "/opt/app/bios/a.bin".
  if (base.back() != '/') base += '/';
  return base + p;
}
