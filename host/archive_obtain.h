// Turning a request ("outer file|member|member ...") into a local file: each
// archive level is opened, the named member (or the one the user chooses)
// is extracted into a temporary file, and the chain goes on while the result
// is an archive again. ObtainFile itself is declared in host/archive.h.
#pragma once
#include <string>
#include <vector>

#include "host/archive.h"

// An archive item offered for loading.
struct ArchiveCandidate {
  std::string Name;
  int Index = 0;
};

// The items worth offering: size not 0 and an extension not on the
// exclusion list (an entry ending in '*' matches every extension that
// begins with its text). When that leaves nothing, count is set to 0 and
// every item with a size is offered. Folders common to all candidates are
// stripped from the names, then the candidates are sorted.
std::vector<ArchiveCandidate> BuildArchiveCandidates(const ArchiveFile& archive, int& count,
                                                     const char* const* list);
// The order of the candidates: names byte by byte (a prefix first), equal
// names by item index.
bool CompareArchiveCandidates(const ArchiveCandidate& a, const ArchiveCandidate& b);
// Whether an extension (without its point) is on the exclusion list.
bool ExtensionExcluded(const std::string& extension, const char* const* list, int count);

// The "Choose File" dialog: the title and the candidates in their order;
// returns the chosen candidate's item index, or -1 when cancelled. The front
// end supplies it; without one nothing is chosen.
using ArchiveChooser = int (*)(const std::string& title, const std::vector<ArchiveCandidate>& candidates);
extern ArchiveChooser ChooseFileHook;
// The dialog's title for an archive format ("Choose File in Zip Archive").
std::string ChooseFileTitle(const std::string& formatName);

// Picks the item to take out of an archive: -1 when there is none or the
// user cancels. A single candidate is taken without asking when allowAuto
// is set and the exclusions did not have to be dropped.
int ChooseArchiveMember(const ArchiveFile& archive, bool allowAuto, const char* const* list, int count);

// Archives inside archives are followed this deep at most.
constexpr int kMaxArchiveNesting = 8;
// Display names and local paths are kept within this many characters.
constexpr size_t kObtainNameLimit = 1023;
