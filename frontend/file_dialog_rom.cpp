#include "frontend/menu.h"
#include "host/archive.h"
#include "frontend/app.h"
#include "frontend/file_dialog_rom.h"

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/start.h"
#include "core/system.h"

std::vector<FileFilter> OpenRomFilters(const std::string& a) {
  std::string a32;
  for (char c : a) a32 += c == '*' ? std::string("*32x*") : std::string(1, c);
  const std::string plain = "*.bin;*.smd;*.gen;*.md;*.32x;*.cue;*.iso;*.raw";
  return {
      {"Sega CD / 32X / Genesis files", plain + a},
      {"Genesis roms (*.smd *.bin *.gen *.md)", "*.smd;*.bin;*.gen;*.md" + a},
      {"32X roms (*.32x)", "*.32x;*32x*.bin;*32x*.gen;*32x*.smd" + a32},
      {"Sega CD images (*.cue *.iso *.bin *.raw)", "*.cue;*.iso;*.bin;*.raw" + a},
      {"Compressed only", a.empty() ? a : a.substr(1)},
      {"Uncompressed only", plain},
      {"Tagged with [!]",
       "*[!]*.bin;*[!]*.smd;*[!]*.gen;*[!]*.32x;*[!]*.cue;*[!]*.iso;*[!]*.raw;*[!]*.zip;*[!]*.rar;*[!]*.7z"},
      {"All Files", "*.*"},
  };
}

int ShowOpenRomDialog() {
  FileDialogRequest r;
  r.Title = "Open ROM";
  r.Filter = OpenRomFilters(ArchiveExtensionFilter());
  r.FilterIndex = FileTypeIndex;
  r.InitialFolder = RomPath;
  r.DefaultExtension = "smd";
  // The name field starts empty (the preset "default.smd" is the dialog's).
  std::string name;
  if (!OpenFileDialog(name, r)) return 0;
  if (name.size() > 1022) name.resize(1022);
  FileTypeIndex = r.FilterIndex;
  // Filters 2-4 choose the system (Genesis, 32X, CD) whatever the file
  // looks like: a cartridge opened under the CD filter starts as a disc.
  if (r.FilterIndex >= 2 && r.FilterIndex <= 4) return LoadAndStartRomAs(name, 2 * r.FilterIndex - 2);
  return LoadAndStartRom(name);
}
