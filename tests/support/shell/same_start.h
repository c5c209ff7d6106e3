// Every start of a game in one test program made the same as its first.
#pragma once
#include <string>

namespace kivo_test {

// Call right after a game started. The first start of each ROM keeps the
// state block it came up with; a later start of the same ROM imports it, so
// that what outlives a start (the pads' counters and the like) is as it was
// the first time. False, with the reason in error, when the import fails.
bool SameStartAsFirst(const std::string& rom, std::string& error);

}  // namespace kivo_test
