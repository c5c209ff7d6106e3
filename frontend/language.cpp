/*
 * Finds translated texts in a file with one section per language and lists the languages it holds.
 * The lookups share one parsed copy, which Document reloads when the path, time or size of the
 * file changes. LookupText picks the section through LanguageIndex, so LoadLanguageList has to run
 * first for a translation to be found. LoadLanguageList scans the bytes itself and adds an English
 * section when the file has none.
 */
#include "frontend/language.h"

#include <cstdio>
#include <sys/stat.h>

#include "core/services.h"
#include "frontend/app.h"
#include "frontend/config.h"
#include "host/ini_file.h"
#include "host/hotkeys.h"

std::vector<std::string> LanguageList;
int LanguageIndex;

namespace {

// A size of -1 means nothing is cached. Document uses -2 for a file it cannot examine, so the
// first call always differs and fills the cache.
struct Cache {
  std::string path;
  long long mtime = -1, size = -1;
  IniFile ini;
} cache;

const IniFile& Document() {
  std::string path = LanguageFile();
  struct stat st {};
  long long mtime = -2, size = -2;
  if (stat(path.c_str(), &st) == 0) {
    // Nanoseconds let two saves within one second count as different.
    mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    size = static_cast<long long>(st.st_size);
  }
  if (path != cache.path || mtime != cache.mtime || size != cache.size) {
    cache.path = path;
    cache.mtime = mtime;
    cache.size = size;
    cache.ini = IniFile();
    if (size >= 0 && S_ISREG(st.st_mode)) cache.ini.Load(path);
  }
  return cache.ini;
}

}  // namespace

std::string LanguageFile() {
  if (!LanguageFilePath.empty()) return LanguageFilePath;
  return ProgramFolder + "language.dat";
}

// An empty cache matches no file, so the next lookup reloads even if time and size look unchanged.
void LanguageFileChanged() { cache = Cache(); }

void LoadLanguageList() {
  LanguageList.clear();
  std::string path = LanguageFile();
  // Without a program folder (before start-up) nothing is created.
  bool mayCreate = !LanguageFilePath.empty() || !ProgramFolder.empty();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f && mayCreate) f = std::fopen(path.c_str(), "a+b");  // created empty when missing
  if (f) {
    // A name counts only when '[' is the first character of a line. After ']' the scan is at a
    // line start again, and the rest of the line is skipped.
    enum { kLineStart, kInName, kSkip } state = kLineStart;
    std::string name;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
      switch (state) {
        case kLineStart:
          if (c == '\n') break;
          if (c == '[') {
            name.clear();
            state = kInName;
          } else {
            state = kSkip;
          }
          break;
        case kInName:
          if (c == ']') {
            LanguageList.push_back(name);
            state = kLineStart;
          } else if (name.size() < kMaxLanguageName) {
            name += static_cast<char>(c);
          }
          break;
        case kSkip:
          if (c == '\n') state = kLineStart;
          break;
      }
    }
    if (state == kInName) LanguageList.push_back(name);
    std::fclose(f);
  }
  if (LanguageList.empty()) {
    LanguageList.push_back("English");
    if (!mayCreate) return;
    IniFile ini;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
    ini.Load(path);
    ini.SetString("English", "Menu Language", "&English menu");
    ini.Save(path);
    LanguageFileChanged();
  }
}

std::string LookupTextIn(const std::string& section, const std::string& key, const std::string& defaultText) {
  std::string v = Document().GetString(section, key, defaultText, 1023);
  // Cut again here, so the limit holds for a long default text too.
  if (v.size() > 1023) v.resize(1023);
  return v;
}

// The result refers to the shared buffer and the next lookup overwrites it; copy it to keep it.
const std::string& LookupText(const std::string& key, const std::string& defaultText) {
  // An index beyond the list (straight from a configuration file) reads the
  // first language.
  std::string section;
  if (LanguageIndex >= 0 && static_cast<size_t>(LanguageIndex) < LanguageList.size())
    section = LanguageList[static_cast<size_t>(LanguageIndex)];
  else if (!LanguageList.empty())
    section = LanguageList[0];
  ShellTextBuffer = section.empty() ? defaultText.substr(0, 1023) : LookupTextIn(section, key, defaultText);
  return ShellTextBuffer;
}

std::string TranslateControl(int controlId, const std::string& key, const std::string& defaultText) {
  std::string text = LookupText(key, defaultText);
  text += InputAppendMenuShortcut(controlId, "");
  return text;
}
