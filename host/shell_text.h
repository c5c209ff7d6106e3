// The shell's text buffer: the last text looked up in language.dat, or the
// folder a folder dialog chose.
#pragma once
#include <string>

extern std::string ShellTextBuffer;
