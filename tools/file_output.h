// Files written for the user: the content goes to a temporary file in the
// same folder, which then replaces the old file in one rename, so a crash or
// a full disk never leaves a half-written file behind.
#pragma once
#include <string>

// False on failure, with why (when given) set to the reason.
bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* why = nullptr);
// The whole content of a file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content, size_t limit = 64u << 20);
