// Every start of a game in one test program made the same as its first.
#pragma once
#include <filesystem>
#include <string>

namespace kivo_test {

// Call right after a game started. The first start of each ROM keeps the
// state block it came up with; a later start of the same ROM imports it, so
// that what outlives a start (the pads' counters and the like) is as it was
// the first time. False, with the reason in error, when the import fails.
bool SameStartAsFirst(const std::string& rom, std::string& error);

// Makes root/sram and root/bram (root a temporary folder of the test
// program's own) the folders of the games' save RAM and backup RAM files.
void UseSaveFolders(const std::filesystem::path& root);

// Closes the running game (whose close keeps its save RAM and backup RAM in
// their folders) and empties those folders, so that the next start finds no
// save file, as the first start did. The folders (SramPath and BramPath as
// the program resolves them) must lie in the system's temporary folder: a
// failure names one that does not, and it is left alone.
void CloseAndForgetSaves();

}  // namespace kivo_test
