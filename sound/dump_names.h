// Names of the numbered dump files (internal to the sound code).
#pragma once
#include <string>

// "<folder><game>": the folder with '\' read as '/', joined to the game's name.
inline std::string DumpBaseName(const std::string& folder, const char* game) {
  std::string base = folder;
  for (char& ch : base)
    if (ch == '\\') ch = '/';
  if (!base.empty() && base.back() != '/') base += '/';
  base += (game && *game) ? game : "no name";
  return base;
}

// "_NNN" with at least three digits, then the extension.
inline std::string DumpSuffix(int number, const char* extension) {
  std::string digits = std::to_string(number);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return "_" + digits + extension;
}
