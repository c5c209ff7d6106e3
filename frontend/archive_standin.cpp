// No archive formats yet: plain files only, no temporary files.
#include "core/services.h"
#include "frontend/archive.h"

bool ObtainFile(const char* purpose, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const* skipList, int skipCount) {
  return DefaultShellServices().ObtainFile(purpose, displayName, path, fileName, skipList,
                                           skipCount);
}
void DeleteTempFilesOfPurpose(const char*, const std::string&) {}
int ArchiveFormatIndex(const std::string&) { return -1; }
