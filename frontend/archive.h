// Files opened from archives: a request names an outer file and members
// separated by vertical bars, and becomes a local file, tagged with a
// purpose. frontend/archive_standin.cpp opens plain files only, until the
// archive front end defines these; it then deletes the stand-in.
#pragma once
#include <string>

// Follows archives in path and yields the plain file to open (fileName) and
// the display path (displayName); false when the final file cannot be
// opened or nothing was chosen.
bool ObtainFile(const char* purpose, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const* skipList, int skipCount);
// Deletes the temporary files recorded for purpose, except keep.
void DeleteTempFilesOfPurpose(const char* purpose, const std::string& keep);
// 0 or more: the registered archive format of the file at path; -1 for a
// plain or unopenable file.
int ArchiveFormatIndex(const std::string& path);
