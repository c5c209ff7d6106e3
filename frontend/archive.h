// The archive front end: the registry of archive formats, detection of a
// file's format (start signature first, then extension, in registry order),
// the listing of its items and the extraction of one item into a file. The
// ArchiveFile class itself is declared with the core's services.
//
// Archive contents are untrusted: an item is only ever written to the file
// its caller names (its own name never becomes a path), only plain files
// are extracted (no links, folders or devices), and item counts and sizes
// are bounded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/services.h"

struct ArchiveFormatInfo {
  std::string Name;
  std::vector<std::string> Extensions;
  std::vector<uint8_t> Signature;  // bytes at offset 0; empty: found by extension only
  uint8_t Id = 0;                  // the format's one-byte id
};

// Fills the registry (cleared first); at start-up. The archive functions
// build it on first use as well.
void BuildArchiveFormatRegistry();
void ClearArchiveFormats();
const std::vector<ArchiveFormatInfo>& ArchiveFormats();
// ";*.gz;*.gzip;..." for every extension of every entry in registry order.
std::string GetArchiveExtensionFilter();

// Limits on what one archive may make the program do.
constexpr int kMaxArchiveItems = 65536;
// The most data one item may have (1 GiB; tests lower it).
extern uint64_t ArchiveItemByteLimit;
constexpr size_t kMaxArchiveNameLength = 4096;

// The pieces of text between any of the delimiter characters, empty pieces
// dropped.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);
