#include "host/shell_settings.h"

#include <filesystem>

#include "core/start.h"

std::string RomPath = "./";
std::string RecentRoms[kRecentRomCount];
int FileTypeIndex = 1;
int IntroStyle = 0;

std::string CanonicalRomPath(const std::string& path) {
  // The file part (an archive member follows a vertical bar and stays as
  // it is); a Windows drive path from an old history is kept as text.
  size_t bar = path.find('|');
  std::string file = path.substr(0, bar);
  if (file.empty() || (file.size() >= 2 && file[1] == ':')) return path;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(file), ec);
  if (ec) return path;
  std::string out = p.lexically_normal().string();
  return bar == std::string::npos ? out : out + path.substr(bar);
}

void AddRecentRom(const std::string& given) {
  // One spelling per file: ./a.bin, a.bin and /folder/x/../a.bin are the same.
  const std::string path = CanonicalRomPath(given);
  int found = -1;
  for (int n = 0; n < kRecentRomCount && found < 0; ++n)
    if (RecentRoms[n] == path) found = n;
  if (found == 0) return;
  int last = found > 0 ? found : kRecentRomCount - 1;
  for (int n = last; n > 0; --n) RecentRoms[n] = RecentRoms[n - 1];
  RecentRoms[0] = path;
}

void RememberRomFolder(const std::string& path) {
  // An archive member (behind the first vertical bar) is no folder: the ROM
  // folder is the one holding the archive, which a dialog can open and in
  // which the IPS patches are looked for.
  std::string file = path.substr(0, path.find('|'));
  size_t p = file.find_last_of("\\/");
  RomPath = (p != std::string::npos && p > 0) ? file.substr(0, p + 1) : std::string();
}


void KeepOpenedGameFile(const std::string& display) {
  AddRecentRom(display);
  RememberRomFolder(display);
}

void ShowIdleMachineIfChosen() {
  if (IntroStyle == 3) StartIdleBios();
}
