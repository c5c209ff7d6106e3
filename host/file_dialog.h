// The common file dialogs: open, save and choose-a-folder. Every caller gets
// the same behaviour: a preset name "default." + extension when it has none,
// the first filter chosen unless the caller names one, relative folders taken
// against ProgramFolder, names up to 2047 characters; open wants an existing
// file, save an existing folder and asks nothing when the file exists.
//
// The dialog itself is drawn by the platform (FileDialogHost); the browsing
// model below is platform-free so that its rules are tested headless.
#pragma once
#include <string>
#include <vector>

struct FileFilter {
  std::string Description;
  std::string Patterns;  // "*.bin;*.smd"
};

struct FileDialogRequest {
  std::string Title;
  std::vector<FileFilter> Filter;
  int FilterIndex = 1;  // 1-based; the chosen filter on return
  std::string InitialFolder;
  std::string DefaultExtension;
  // The accept button's label; empty for the kind's own: "Open" for an
  // open dialog, "Save" for a save dialog, "Choose" for a folder. A save
  // dialog that picks an existing file (a boot ROM's path) says "Choose".
  std::string AcceptLabel;
};

enum class FileDialogKind { kOpen, kSave, kFolder };

constexpr size_t kFileDialogNameLimit = 2047;

// Shows a dialog and waits for it: true with name set to the chosen full path.
using FileDialogRunner = bool (*)(FileDialogKind kind, std::string& name, FileDialogRequest& request);
extern FileDialogRunner FileDialogHost;

// The accept button's label for a dialog of this kind and request.
std::string FileDialogAcceptLabel(FileDialogKind kind, const FileDialogRequest& request);

bool OpenFileDialog(std::string& name, FileDialogRequest& request);
bool SaveFileDialog(std::string& name, FileDialogRequest& request);
// Picks a folder with the save dialog; the folder, with its trailing
// separator, is left in ShellTextBuffer.
bool SelectDirectoryDialog(const std::string& extension, const std::string& initialFolder, const std::string& title,
                           const std::vector<FileFilter>& filter);
// Takes full screen up again when a dialog left it and no dialog is open.
void ReturnFromDialog();
// The folder part of a chosen path: up to and including its last separator;
// false when there is none beyond the first character.
bool FolderOfPath(const std::string& path, std::string& folder);

// What a dialog shows and how it decides: one folder's entries under the
// chosen filter, a name field, and the accept rule of the dialog's kind.
struct FileBrowserEntry {
  std::string Name;
  bool Folder = false;
  unsigned long long Size = 0;
};

class FileBrowser {
 public:
  FileBrowser(FileDialogKind kind, const std::string& name, const FileDialogRequest& request);

  // Reads the current folder's entries (folders first, then the files that
  // pass the chosen filter, each sorted by name; "." and hidden entries are
  // left out, ".." is offered below the root).
  void Refresh();
  void EnterFolder(const std::string& folder);  // relative to the current one, or absolute
  void SelectFilter(int index);                 // 1-based
  // A click on an entry: folders open, files fill the name field.
  void Choose(const FileBrowserEntry& entry);
  // The accept button: true when the dialog may close with Result(); else
  // Error() says why (or the name named a folder, which is entered).
  bool Accept();

  FileDialogKind Kind() const { return kind_; }
  const std::string& Folder() const { return folder_; }
  const std::vector<FileBrowserEntry>& Entries() const { return entries_; }
  std::string& NameField() { return name_; }
  int FilterIndex() const { return filterIndex_; }
  const std::vector<FileFilter>& Filters() const { return filters_; }
  const std::string& Result() const { return result_; }
  const std::string& Error() const { return error_; }

 private:
  std::string Absolute(const std::string& path) const;

  FileDialogKind kind_;
  std::vector<FileFilter> filters_;
  int filterIndex_;
  std::string folder_;
  std::string name_;
  std::string defaultExtension_;
  std::vector<FileBrowserEntry> entries_;
  std::string result_;
  std::string error_;
};
