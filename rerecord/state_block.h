// The state block: the whole machine between two frames as one little-endian
// image (the Genesis part; the CD and 32X parts follow it once those add-ons
// run). The same block serves state files, run-ahead, lag-skipping frame
// advance and the scripts' savestate objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/state_layout.h"

// Writes the running system's block into buffer (at least capacity bytes,
// cleared over the block first); the block size, 0 when no system runs or
// the buffer is too small.
size_t StateBuild(uint8_t* buffer, size_t capacity);
// Reads a block into the running machine; the bytes used, 0 when no system
// runs or the block is refused. A refused block (wrong size, signature or
// version, or contents that cannot be a machine: see StateCheck) changes
// nothing, and StateImportError says why.
size_t StateImport(const uint8_t* block, size_t size);
extern std::string StateImportError;
// Every check of StateImport, made before anything changes: empty when the
// block would be taken, else why it would be refused. A block it accepts is
// imported whole.
std::string StateCheck(const uint8_t* block, size_t size);
// The block size of the running system (0 when none runs).
size_t StateBlockSize();
// The version byte of a block (0 when too short).
int StateBlockVersion(const uint8_t* block, size_t size);

// Installs StateBuild and StateImport as the host's in-memory states (run-ahead
// and lag-skipping frame advance).
void InstallMachineStates();
