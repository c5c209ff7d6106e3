// The shell's own settings of the games it opens, which the machine never
// reads: section General's "Rom path" (the ROM folder), "Rom %d" (1-20,
// RecentRoms[0] the most recent), "File type index" and "Intro Style".
#pragma once
#include <string>

extern std::string RomPath;
constexpr int kRecentRomCount = 20;
extern std::string RecentRoms[kRecentRomCount];
extern int FileTypeIndex;
extern int IntroStyle;

// Puts a game at the top of the history in its canonical spelling.
void AddRecentRom(const std::string& path);
// The history's one spelling of a path: absolute and normalised (an archive
// member after "|" kept as it is; a drive-letter path kept as text).
std::string CanonicalRomPath(const std::string& path);
void RememberRomFolder(const std::string& path);

// What the shell does when the machine tells it that a load took a file as a
// game: the history and the ROM folder follow.
void KeepOpenedGameFile(const std::string& display);
// ... that no game is loaded any more: intro style 3 shows the idle machine.
void ShowIdleMachineIfChosen();
