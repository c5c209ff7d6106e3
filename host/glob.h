// File-name patterns of the file dialogs' filters: '*' stands for any run of
// characters, '?' for one character, and every other character, '[' and
// ']' included, for itself; letters match in either case. A filter is a list
// of patterns separated by semicolons ("*.bin;*.smd"), and "*.*" takes every
// name, with or without an extension.
#pragma once
#include <string>

bool GlobMatch(const std::string& pattern, const std::string& name);
bool FilterMatch(const std::string& patterns, const std::string& name);
