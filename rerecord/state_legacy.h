// State blocks written by the versions 0 to 6 of the block format, before the
// block carried the whole records of the chips. Such a block gives the
// registers and memories the way the head of today's block still gives them
// (version 6 adds a shorter record extension); what it lacks keeps the value
// the running machine has.
#pragma once
#include <cstddef>
#include <cstdint>

// The bytes a Genesis block of this version uses: 148,352 for versions 0 to
// 5, 142,440 for version 6; 0 for the versions read elsewhere.
size_t LegacyStateSize(int version);
// Why a block of version 0 to 6 of at least LegacyStateSize bytes cannot be
// a machine this program runs (the line timing of version 6's extension),
// or null when it can.
const char* LegacyStateProblem(const uint8_t* block, size_t size);
// Imports a Genesis block of version 0 to 6 that StateCheck accepted (at
// least LegacyStateSize bytes); the bytes used. Every value is masked to the
// range the machine keeps.
size_t StateImportLegacy(const uint8_t* block, size_t size);
// How many bytes of a state file belong to the block, before the movie
// trailer: the running system's block size, 4,665 more for version 6 and 5
// fewer for version 7 (the sizes those versions wrote).
size_t StateFileBlockBytes(size_t blockSize, int version);
