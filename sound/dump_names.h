// Names of the numbered dump files (internal to the sound code).
#pragma once
#include <string>

#include "core/settings.h"

// "<folder><game>": the folder with '\' read as '/', joined to the game's name.
inline std::string DumpBaseName(const std::string& folder, const char* game) {
  std::string base = folder;
  for (char& ch : base)
    if (ch == '\\') ch = '/';
  if (!base.empty() && base.back() != '/') base += '/';
  base += (game && *game) ? game : "no name";
  return base;
}

// Where a dump file is, for the user: its name taken against the program's
// folder when relative.
inline std::string DumpShownName(std::string name) {
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  return ResolveProgramPath(name);
}

// "_NNN" with at least three digits, then the extension.
inline std::string DumpSuffix(int number, const char* extension) {
  std::string digits = std::to_string(number);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return "_" + digits + extension;
}
