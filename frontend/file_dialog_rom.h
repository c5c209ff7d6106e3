// The "Open ROM" dialog: the game filters, the filter remembered in "File
// type index", and the opening of the chosen game.
#pragma once
#include <string>
#include <vector>

#include "host/file_dialog.h"

// The eight filters; archiveExtensions is ";*.zip;*.7z..." (one entry per
// extension of every archive format), empty without archive support.
std::vector<FileFilter> OpenRomFilters(const std::string& archiveExtensions);
// The archive extensions of every archive format the program reads
// (defined with the archive front end).
std::string ArchiveExtensionFilter();
// Shows the dialog and opens the chosen file: 1 a system started, 0
// cancelled or nothing obtained, -1 taken but not started.
int ShowOpenRomDialog();
