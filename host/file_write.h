// The one writer of the files Kivo writes whole for the user: Kivo.cfg and
// the other ini files (language.dat, the temporary-file record), states,
// SRAM and backup RAM, new movie files and every copy of a movie (its cut
// at a rerecord or close, its backups, a splice, a splice backup put back),
// script data, RAM watch and patch code files, the hex editor's dumps, the
// debugger's code maps, the VDP viewer's dumps and sprite bitmaps, and
// screen shots (each under a new name, taken first, so that no other file
// is replaced). The bytes go to a temporary file in the same folder, named
// "<file>.tmp<process number>-XXXXXX", which is synced and then renamed over
// the file; the folder is synced after the rename, so that the new name
// outlasts a power cut. A full or read-only disk, or a kill half-way,
// leaves the old file whole; a failure gives the system's reason, after its
// step for every step but the writing itself.
//
// Not written here, since they grow while they are written: the frames of
// a movie being recorded (written into its open file, rerecord/movie_file.h,
// which is cut back to its whole frames when a write fails), AVI, WAV and
// GYM dumps, and the trace and access logs.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// False on failure, with why (when given) set to the reason: the system's
// alone when the bytes cannot be written ("no space left on device"), so
// that a caller's "cannot write FILE: " + why says it once, and the step
// before it for the other steps ("cannot create a file in its folder: ...").
// The old file is then unchanged and no temporary file stays behind. The one
// failure after the rename is a folder that cannot be synced ("cannot sync
// the folder: ..."): the file then holds the new bytes, which a power cut
// may still undo.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* why = nullptr);
// The same, with beforeReplace run once the new bytes are written and
// synced, just before they are renamed over path (where a caller moves the
// old file aside); when it returns false the write is given up with the
// reason it set in why, and no temporary file stays. A caller that moved
// the old file puts it back when the write then fails.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* why,
                         const std::function<bool(std::string* why)>& beforeReplace);

// The system's reason for an error number as messages give it, such as
// "no space left on device".
std::string SystemReason(int error);

// Removes the temporary files of earlier interrupted writes of path: names
// of Kivo's own forms ("<file>.tmp<pid>-XXXXXX", "<file>.tmp<pid>" and
// "<file>.tmp-XXXXXX") whose process is gone or is this one (whose writes of
// the file have ended). Each write of a file does this first; the number
// removed.
int RemoveStaleTempFiles(const std::string& path);

// For tests: when set, asked before each step of a write ("open", "write",
// "sync", "rename", "sync folder"); a non-zero error number it returns makes
// that step fail as the system would with it.
extern int (*FileWriteFault)(const char* step);
