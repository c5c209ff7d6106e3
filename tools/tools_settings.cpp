/*
 * Gives the memory tools' settings their storage and the values they start with before anything
 * else stores into them.
 */
#include "tools/tools.h"

std::string PatchPath = "./";
std::string WatchPath = "./";
int HexEditorX = 0;
int HexEditorY = 0;
int HexEditorFirstOffset = 0;
int HexEditorTotalOffset = 16;
int HexEditorTextView = 1;
int HexEditorDrawLines = 1;
int AutoLoadWatches = 0;
int RamWatchSaveWindowPos = 0;
int RamWatchX = 0;
int RamWatchY = 0;
std::string RecentWatches[kRecentWatchCount];
