// The command line and the files handed to the running program (dropped on
// the window or named on the command line): classification by contents and
// extension, and the resolvers that turn relative game and script names
// into existing files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/archive.h"

// FileKind: what SniffFileType finds a file to be.
enum FileKind : int {
  kFileUnknown = 0,
  kFileMovie = 1,
  kFileGame = 2,
  kFileState = 3,
  kFileSram = 4,
  kFileBram = 5,
  kFileGym = 6,
  kFileScript = 7,
  kFileWatchList = 8,
  kFileConfig = 9,
};

// The values of the options, empty when absent (in the order acted on). An
// option counts only as a whole argument ("my-rom.bin" is a file name, not
// "-rom"); options with a value take the next argument; the flags
// ("-readwrite", "-pause") take none and read "1". The bare file name is
// the first argument when it does not start with '-'. Errors holds a
// sentence for each unknown option, stray argument or missing value.
struct CommandLineOptions {
  std::string Cfg, Rom, Play, ReadWrite, LoadState, Pause, Lua, Bare;
  bool Help = false;  // "--help"
  std::vector<std::string> Errors;
};
CommandLineOptions ParseCommandLineOptions(const std::string& commandLine);
CommandLineOptions ParseCommandLineArguments(const std::vector<std::string>& arguments);
// The arguments of a command line (blanks separate them, double quotes
// group; an unclosed quote runs to the end and keeps its quote).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// What --help prints.
extern const char* const kCommandLineUsage;
// Parses the command line and acts on it (the game, the configuration...).
void ParseCommandLine(const std::string& commandLine);
// The program's arguments as one command line: arguments with blanks are
// quoted, the rest joined with one blank.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

FileKind SniffFileType(const std::string& extension, const std::string& path);
// The same from a file's first bytes (got of them) and its size.
FileKind SniffFileHead(const std::string& extension, const unsigned char* head, size_t got, long long size);
// What an archive member taken for purpose may hold: a game or BIOS the ROM
// buffer (a disc image its own limit), a movie the movie reader's largest
// file, a script the largest script; a dropped member by the kind its name
// and first bytes give (SniffFileHead), the kinds without a limit of their
// own (states, save RAM, lists, configurations) the ROM buffer, more than
// any of their files holds.
ArchiveMemberBound ArchiveMemberBoundOf(const std::string& purpose, const std::string& name, const uint8_t* head,
                                        size_t size);
void OpenDroppedFile(const std::string& name);
// Relative names resolved by trying a fixed list of folders; an empty or
// absolute name (a leading '/', or a drive letter and a colon) is returned
// as it is.
std::string ResolveRomPath(const std::string& extraFolder, const std::string& name);
std::string ResolveScriptPath(const std::string& name, const std::string& extraFolder);

// Opens a game by name (the game command actions; without a name the Open
// ROM dialog): 1 started, 0 nothing opened, -1 taken but not started.
int OpenRom(const std::string& name);
