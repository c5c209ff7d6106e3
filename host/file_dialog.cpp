/*
 * Runs the common file dialogs and holds the browsing rules behind them. The open and save calls
 * share RunDialog, which tidies the request, leaves full screen, waits for FileDialogHost and then
 * lets ReturnFromDialog restore the screen. FileBrowser is separate from that path: it keeps a
 * current folder, rereads it on each change of folder or filter, and turns the typed name into a
 * full path in Accept. Its folder_ is absolute and ends in a slash once constructed, which the
 * joining of names relies on.
 */
#include "host/file_dialog.h"

#include <algorithm>
#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

#include "core/services.h"
#include "core/settings.h"
#include "host/glob.h"
#include "host/shell_text.h"
#include "host/window_proc.h"
#include "host/present.h"

FileDialogRunner FileDialogHost;

namespace {

bool IsFolder(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}
std::string Slashes(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}
// Folds only the ASCII letters; other bytes compare as they are.
bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    return x < y;
  });
}
// Removes "." and ".." steps of an absolute path.
std::string Normalise(const std::string& abs) {
  // "/a/./b/../c" leaves the parts a and c, giving "/a/c". A ".." at the root is dropped, and the
  // result has no trailing slash except for the root itself.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= abs.size()) {
    size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    std::string part = abs.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = "/";
  for (size_t k = 0; k < parts.size(); ++k) out += parts[k] + (k + 1 < parts.size() ? "/" : "");
  return out;
}

bool RunDialog(FileDialogKind kind, std::string& name, FileDialogRequest& request) {
  if (name.empty()) name = "default." + request.DefaultExtension;
  if (name.size() > kFileDialogNameLimit) name.resize(kFileDialogNameLimit);
  if (request.FilterIndex < 1 || request.FilterIndex > static_cast<int>(request.Filter.size())) request.FilterIndex = 1;
  // With no dialog installed this counts as a cancel, though name and FilterIndex have already
  // been adjusted.
  if (!FileDialogHost) return false;
  // A dialog opens over the window: full screen is left for it and taken
  // up again once no dialog is open.
  if (FullScreen == 1) {
    ApplyScreenMode(false, 0, RenderWindowed);
    FullScreenLeftForDialog = 1;
  }
  bool chosen = FileDialogHost(kind, name, request);
  // Runs after a cancel too, or the program would stay windowed.
  ReturnFromDialog();
  return chosen;
}

}  // namespace

void ReturnFromDialog() {
  // While another modal dialog is open the flag stays set, so that a later call can restore full
  // screen.
  if (FullScreenLeftForDialog && ModalDialogDepth <= 0) {
    // Cleared before the switch, so a call made during it finds nothing left to do.
    FullScreenLeftForDialog = 0;
    ApplyScreenMode(true, 1, RenderFullscreen);
  }
}

std::string FileDialogAcceptLabel(FileDialogKind kind, const FileDialogRequest& request) {
  if (!request.AcceptLabel.empty()) return request.AcceptLabel;
  switch (kind) {
    case FileDialogKind::kOpen: return "Open";
    case FileDialogKind::kSave: return "Save";
    case FileDialogKind::kFolder: return "Choose";
  }
  return "OK";
}

bool OpenFileDialog(std::string& name, FileDialogRequest& request) {
  return RunDialog(FileDialogKind::kOpen, name, request);
}

bool SaveFileDialog(std::string& name, FileDialogRequest& request) {
  return RunDialog(FileDialogKind::kSave, name, request);
}

bool FolderOfPath(const std::string& path, std::string& folder) {
  size_t s = path.find_last_of("/\\");
  // "/roms/a.bin" gives "/roms/", but "/a.bin" gives false, its only separator being the first
  // character.
  if (s == std::string::npos || s == 0) return false;
  folder = path.substr(0, s + 1);
  return true;
}

bool SelectDirectoryDialog(const std::string& extension, const std::string& initialFolder, const std::string& title,
                           const std::vector<FileFilter>& filter) {
  // Overwritten before the dialog opens, so after a cancel the buffer holds this preset name and
  // not its former text.
  ShellTextBuffer = "default." + extension;
  FileDialogRequest r;
  r.Title = title;
  r.Filter = filter;
  r.InitialFolder = initialFolder;
  r.DefaultExtension = extension;
  std::string name = ShellTextBuffer;
  if (!FileDialogHost) return false;
  if (FullScreen == 1) {
    ApplyScreenMode(false, 0, RenderWindowed);
    FullScreenLeftForDialog = 1;
  }
  bool chosen = FileDialogHost(FileDialogKind::kFolder, name, r);
  ReturnFromDialog();
  if (!chosen) return false;
  std::string folder;
  if (!FolderOfPath(name, folder)) return false;
  ShellTextBuffer = folder;
  return true;
}

FileBrowser::FileBrowser(FileDialogKind kind, const std::string& name, const FileDialogRequest& request)
    : kind_(kind), filters_(request.Filter), filterIndex_(request.FilterIndex), name_(name),
      defaultExtension_(request.DefaultExtension) {
  if (filterIndex_ < 1 || filterIndex_ > static_cast<int>(filters_.size())) filterIndex_ = 1;
  // folder_ is still empty here, so a relative initial folder is taken against the program's
  // folder.
  std::string start = Absolute(request.InitialFolder.empty() ? std::string(".") : request.InitialFolder);
  if (!IsFolder(start)) start = Absolute(".");
  folder_ = WithSlash(start);
  // A preset name with a folder opens in that folder.
  std::string n = Slashes(name_);
  size_t s = n.find_last_of('/');
  if (s != std::string::npos) {
    // Now folder_ is set, so a relative preset is taken against it: with "/games/" open,
    // "saves/a.srm" opens "/games/saves/" if that exists and leaves "a.srm" in the name field.
    std::string f = Absolute(n.substr(0, s + 1));
    if (IsFolder(f)) folder_ = WithSlash(f);
    name_ = n.substr(s + 1);
  }
  Refresh();
}

std::string FileBrowser::Absolute(const std::string& path) const {
  std::string p = Slashes(path);
  if (!p.empty() && p[0] == '/') return Normalise(p);
  std::string base = folder_.empty() ? Slashes(ResolveProgramPath(".")) : folder_;
  // Normalise expects an absolute path, so a relative program folder is put behind the working
  // directory.
  if (base.empty() || base[0] != '/') {
    char cwd[4096];
    base = getcwd(cwd, sizeof cwd) ? WithSlash(cwd) + base : "/";
  }
  return Normalise(WithSlash(base) + p);
}

void FileBrowser::Refresh() {
  entries_.clear();
  std::vector<FileBrowserEntry> folders, files;
  if (folder_ != "/") folders.push_back({"..", true, 0});
  // A folder that can't be read gives no error, just a list with at most "..".
  if (DIR* d = opendir(folder_.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.empty() || n[0] == '.') continue;
      struct stat st {};
      // stat follows links, so a link to a folder is listed as a folder and a dangling link is
      // left out.
      if (stat((folder_ + n).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        folders.push_back({n, true, 0});
      } else if (S_ISREG(st.st_mode)) {
        const std::string& patterns =
            filters_.empty() ? std::string("*.*") : filters_[static_cast<size_t>(filterIndex_ - 1)].Patterns;
        if (FilterMatch(patterns, n)) files.push_back({n, false, static_cast<unsigned long long>(st.st_size)});
      }
    }
    closedir(d);
  }
  auto byName = [](const FileBrowserEntry& a, const FileBrowserEntry& b) { return LessNoCase(a.Name, b.Name); };
  // The sort starts after "..", which keeps it first.
  std::sort(folders.begin() + (folder_ != "/" ? 1 : 0), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  entries_ = std::move(folders);
  entries_.insert(entries_.end(), files.begin(), files.end());
}

void FileBrowser::EnterFolder(const std::string& folder) {
  // Absolute makes a new string before Refresh clears entries_, so folder may refer to a name
  // inside that list, as it can when called from Choose.
  std::string f = Absolute(folder);
  if (!IsFolder(f)) return;
  folder_ = WithSlash(f);
  error_.clear();
  Refresh();
}

void FileBrowser::SelectFilter(int index) {
  // Together with the constructor's check this keeps filterIndex_ valid for the lookup in Refresh.
  if (index < 1 || index > static_cast<int>(filters_.size())) return;
  filterIndex_ = index;
  Refresh();
}

void FileBrowser::Choose(const FileBrowserEntry& entry) {
  if (entry.Folder) EnterFolder(entry.Name);
  else name_ = entry.Name;
}

bool FileBrowser::Accept() {
  error_.clear();
  std::string n = name_;
  while (!n.empty() && (n.back() == ' ')) n.pop_back();
  if (n.empty()) {
    error_ = "Enter a file name.";
    return false;
  }
  std::string path = Absolute(n);
  // Tested before any extension is added, so typing a folder's name opens it, even in a folder
  // dialog.
  if (IsFolder(path)) {
    EnterFolder(path);
    return false;
  }
  std::string file = path.substr(path.find_last_of('/') + 1);
  // A dot anywhere in the last part counts: "game.v2" gets no default extension, while "game" with
  // "bin" becomes "game.bin".
  bool hasExtension = file.find('.') != std::string::npos;
  std::string withExtension = path;
  if (!hasExtension && !defaultExtension_.empty()) withExtension += "." + defaultExtension_;
  if (kind_ == FileDialogKind::kOpen) {
    // The name as typed wins over the one with the extension when both files exist.
    if (IsFile(path)) result_ = path;
    else if (IsFile(withExtension)) result_ = withExtension;
    else {
      error_ = "File not found: " + n;
      return false;
    }
  } else {
    std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (!IsFolder(folder)) {
      error_ = "The folder does not exist: " + folder;
      return false;
    }
    result_ = withExtension;
  }
  // Checked last, because the folder and the extension add to the typed length.
  if (result_.size() > kFileDialogNameLimit) {
    error_ = "The name is too long.";
    result_.clear();
    return false;
  }
  return true;
}
