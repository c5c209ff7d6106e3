// Temporary files: the members taken out of archives live here until their
// callers drop them, the program exits, or the next start purges what an
// earlier run left behind.
//
// Every temporary file lies in one private folder of the user (mode 0700),
// is created new (never opened over an existing file or link), and is listed
// in the record file "KivoTempFileRecords" of that folder (section "Files",
// keys "File0", "File1", ... without gaps). Only files that are both listed
// and directly inside that folder are ever deleted.
#pragma once
#include <string>
#include <vector>

// One temporary file of this run: its path (empty once the file is gone)
// and the purpose its caller tagged it with ("rom", "bios", "mov", ...).
struct TempFileRecord {
  std::string Path;
  std::string Purpose;
};

// Makes (or takes again) the private temporary folder under base, or under
// the user's default place when base is empty ($XDG_RUNTIME_DIR, else
// $TMPDIR, else /tmp). The folder must be a real folder owned by the user;
// one that is not is never used. False when no usable folder could be made
// (temporary files then cannot be created).
bool InitTempFolder(const std::string& base = "");
// The folder with a trailing '/', empty when none could be made. The first
// call without InitTempFolder makes the default one.
const std::string& TempFolder();
// The record file's path.
std::string TempRecordPath();

// The list of this run's temporary files, in creation order.
const std::vector<TempFileRecord>& TempFileList();

// Creates a new empty temporary file named purpose + '_' + this program's
// process number + '_' + four hexadecimal digits + extension (".tmp" and
// "kivo" when empty), records it and adds it to the
// list; the file is left read-only. Returns its path, empty when no file
// could be created. The extension and purpose keep only letters and digits.
std::string CreateTempFile(const std::string& extension, const std::string& purpose);
// Deletes every listed file of that exact path (last to first) and drops its
// list entry; a file that cannot be deleted stays listed.
void DeleteTempFile(const std::string& path);
// The same for every listed file of the purpose except keep (none when empty).
// (DeleteTempFilesOfPurpose is declared in host/archive.h.)
void RecordTempFile(const std::string& path);
void UnrecordTempFile(const std::string& path);
// Deletes the files named in the record file (left by earlier runs); the
// files of another Kivo that is still running are left to it.
void PurgeRecordedTempFiles();
// At exit: every file of the list, then the record's, then an empty list.
void DeleteAllTempFiles();

// Whether path names a file directly inside the temporary folder (the only
// files the deleting operations touch).
bool InTempFolder(const std::string& path);
