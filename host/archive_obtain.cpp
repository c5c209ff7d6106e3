#include "host/archive_obtain.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/settings.h"
#include "host/file_write.h"
#include "host/temp_files.h"
#include "host/window_proc.h"
#include "host/host_platform.h"

ArchiveChooser ChooseFileHook = nullptr;

namespace {

ObtainFailure lastFailure;

// An item worth naming or offering: one with data, or one whose refusal
// is known from the listing (it is told when it is chosen).
bool Offered(const ArchiveItem& item) { return item.Size != 0 || !item.Refused.Reason.empty(); }

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The first separator of a name: the later of its first '\' and first '/'
// (of those it has); npos when it has neither.
size_t FirstSeparator(const std::string& name) {
  size_t b = name.find('\\'), s = name.find('/');
  if (b == std::string::npos) return s;
  if (s == std::string::npos) return b;
  return std::max(b, s);
}

// The extension a temporary file gets for an item name: the text after the
// last point, or "tmp" when there is none or it lies in a folder part.
std::string TempExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "tmp";
  std::string ext = name.substr(dot + 1);
  if (ext.empty() || ext.find_first_of("/\\") != std::string::npos) return "tmp";
  return ext;
}

// Games and BIOS images are looked for with the ROM exclusion list: an
// archive that holds nothing else but excluded files (a text, a picture)
// holds no game, and the user is told so rather than offered those files.
bool WantsGame(const std::string& purpose) { return purpose == "rom" || purpose == "bios"; }

bool ReportNoGame(const ArchiveFile& archive, const std::string& shownName, const char* const* list, int count) {
  if (!list || count == 0) return false;
  int used = count;
  const std::vector<ArchiveCandidate> all = BuildArchiveCandidates(archive, used, list);
  if (all.empty() || used != 0) return false;  // empty (its own message) or a game is there
  std::string names;
  for (size_t i = 0; i < all.size() && i < 5; ++i) names += (i ? ", " : "") + all[i].Name;
  if (all.size() > 5) names += ", ...";
  ++ModalDialogDepth;
  HostMessageBox("The archive " + shownName + " holds no game: it has only " + names + ".", "Nothing to load!",
                 kMbOk | kMbIconWarning);
  --ModalDialogDepth;
  return true;
}

void AppendLimited(std::string& text, const std::string& more) {
  text += more;
  if (text.size() > kObtainNameLimit) text.resize(kObtainNameLimit);
}

}  // namespace

bool ExtensionExcluded(const std::string& extension, const char* const* list, int count) {
  if (!list) return false;
  for (int i = 0; i < count; ++i) {
    if (!list[i]) continue;
    std::string entry = list[i];
    size_t star = entry.find('*');
    if (star != std::string::npos) {
      std::string prefix = entry.substr(0, star);
      if (extension.size() >= prefix.size() && EqualNoCase(extension.substr(0, prefix.size()), prefix)) return true;
    } else if (EqualNoCase(extension, entry)) {
      return true;
    }
  }
  return false;
}

bool CompareArchiveCandidates(const ArchiveCandidate& a, const ArchiveCandidate& b) {
  int c = std::memcmp(a.Name.data(), b.Name.data(), std::min(a.Name.size(), b.Name.size()));
  if (c != 0) return c < 0;
  if (a.Name.size() != b.Name.size()) return a.Name.size() < b.Name.size();
  return a.Index < b.Index;
}

std::vector<ArchiveCandidate> BuildArchiveCandidates(const ArchiveFile& archive, int& count,
                                                     const char* const* list) {
  std::vector<ArchiveCandidate> out;
  for (int pass = 0; pass < 2 && out.empty(); ++pass) {
    if (pass == 1) {
      if (count == 0) break;
      count = 0;
    }
    for (int i = 0; i < archive.ItemCount(); ++i) {
      const ArchiveItem& item = archive.Item(i);
      if (!Offered(item)) continue;
      size_t dot = item.Name.rfind('.');
      if (dot != std::string::npos && ExtensionExcluded(item.Name.substr(dot + 1), list, count)) continue;
      out.push_back({item.Name, i});
    }
  }
  // Folders that every candidate shares are left out of the names.
  while (!out.empty()) {
    size_t sep = FirstSeparator(out[0].Name);
    if (sep == std::string::npos) break;
    std::string prefix = out[0].Name.substr(0, sep + 1);
    bool shared = std::all_of(out.begin() + 1, out.end(), [&](const ArchiveCandidate& c) {
      return c.Name.compare(0, prefix.size(), prefix) == 0;
    });
    if (!shared) break;
    for (ArchiveCandidate& c : out) c.Name.erase(0, prefix.size());
  }
  std::sort(out.begin(), out.end(), CompareArchiveCandidates);
  return out;
}

std::string ChooseFileTitle(const std::string& formatName) { return "Choose File in " + formatName + " Archive"; }

int ChooseArchiveMember(const ArchiveFile& archive, bool allowAuto, const char* const* list, int count) {
  int used = count;
  std::vector<ArchiveCandidate> candidates = BuildArchiveCandidates(archive, used, list);
  if (candidates.empty()) {
    ++ModalDialogDepth;
    HostMessageBox("The archive is either empty or encrypted.", "Nothing to load!", kMbOk | kMbIconWarning);
    --ModalDialogDepth;
    return -1;
  }
  bool dropped = count != 0 && used == 0;
  if (candidates.size() == 1 && allowAuto && !dropped) return candidates[0].Index;
  if (!ChooseFileHook) return -1;
  int chosen = ChooseFileHook(ChooseFileTitle(archive.FormatName()), candidates);
  // Only an offered item counts as an answer.
  for (const ArchiveCandidate& c : candidates)
    if (c.Index == chosen) return chosen;
  return -1;
}

const ObtainFailure& LastObtainFailure() { return lastFailure; }

bool ObtainFile(const char* purpose, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const* skipList, int skipCount) {
  lastFailure = {};
  std::string request = path.size() > kObtainNameLimit ? path.substr(0, kObtainNameLimit) : path;
  std::string names;
  size_t bar = request.find('|');
  if (bar != std::string::npos) {
    names = request.substr(bar + 1);
    request.resize(bar);
  }
  displayName = request;
  fileName = request;
  bool namesLeft = bar != std::string::npos;
  std::string tag = purpose ? purpose : "";
  // Every way out without a file says why (empty: the user chose nothing);
  // the previous level's temporary file goes as well.
  auto fail = [&](ObtainFailure why) {
    DeleteTempFile(fileName);
    lastFailure = std::move(why);
    return false;
  };

  auto archive = std::make_unique<ArchiveFile>(fileName, tag);
  for (int depth = 0; archive->FormatIndex() >= 0; ++depth) {
    if (depth >= kMaxArchiveNesting)
      return fail({"archives are nested more than " + std::to_string(kMaxArchiveNesting) + " deep", false});
    int index = -1;
    bool allowAuto = true;
    if (namesLeft) {
      size_t next = names.find('|');
      std::string wanted = names.substr(0, next);
      if (next == std::string::npos) {
        names.clear();
        namesLeft = false;
      } else {
        names.erase(0, next + 1);
      }
      for (int i = 0; i < archive->ItemCount() && index < 0; ++i)
        if (Offered(archive->Item(i)) && EqualNoCase(archive->Item(i).Name, wanted)) index = i;
      if (index < 0) {
        names.clear();
        namesLeft = false;
        allowAuto = false;
      }
    }
    if (index < 0 && WantsGame(tag) && ReportNoGame(*archive, displayName, skipList, skipCount))
      return fail({"the archive " + displayName + " holds no game", false});
    if (index < 0) {
      int used = skipCount;
      const bool nothing = BuildArchiveCandidates(*archive, used, skipList).empty();
      index = ChooseArchiveMember(*archive, allowAuto, skipList, skipCount);
      if (index < 0) return fail({nothing ? "the archive is either empty or encrypted" : "", false});
    }
    const std::string itemName = archive->Item(index).Name;
    // A member refused from its listing is never given a file.
    ObtainFailure why = archive->Item(index).Refused;
    std::string temp;
    if (why.Reason.empty()) {
      temp = CreateTempFile(TempExtensionOf(itemName), tag);
      if (temp.empty()) why.Reason = "no temporary file can be made in the temporary folder " + TempFolder();
    }
    const bool extracted = !temp.empty() && archive->ExtractToFile(index, temp, &why) != 0;
    archive.reset();
    if (!extracted) {
      if (!temp.empty()) DeleteTempFile(temp);
      return fail(why);
    }
    DeleteTempFile(fileName);
    fileName = temp;
    AppendLimited(displayName, "|" + itemName);
    archive = std::make_unique<ArchiveFile>(fileName, tag);
  }
  if (archive->ItemCount() > 0) return true;
  // A plain file that cannot be opened (gone since it was chosen, or never
  // there): the system's reason.
  const std::string host = ResolveProgramPath(fileName);
  std::string reason = "cannot open the file";
  struct stat st {};
  std::FILE* f = ::stat(host.c_str(), &st) == 0 ? std::fopen(host.c_str(), "rb") : nullptr;
  if (f) std::fclose(f);
  else if (errno != 0) reason += ": " + SystemReason(errno);
  lastFailure = {reason, false};
  return false;
}
