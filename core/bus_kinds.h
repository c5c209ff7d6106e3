// What a region of a memory map is. Every table that routes a map's reads
// and writes names each region's kinds beside its handlers, and whatever a
// speed shortcut assumes of an access (that a read may be repeated, that it
// is a counter, that a write changes only the bytes written or no code) is
// derived from these kinds alone.
//
// The zero value of each kind is the default of a row that names none: an
// access with side effects, which no shortcut repeats, skips or batches.
#pragma once
#include <cstdint>

enum class ReadKind : uint8_t {
  // A device register (the default): the read may change the machine or
  // depend on the time.
  kSideEffects = 0,
  // RAM or ROM: the bytes and nothing else; changed by writes alone.
  kMemory,
  // Nothing there: reads 0 and changes nothing.
  kUnmapped,
  // A register whose read changes nothing and whose value only other chips
  // change, between the reading CPU's slices (or that CPU's own writes).
  kSteady,
  // A status register: its read depends on its chip's watched bytes and a
  // key, and changes the watched bytes alone (core/vdp_ports.h names them).
  kStatus,
  // A counter: its value is a function of the cycle count; the read changes
  // nothing.
  kCounter,
  // The VDP and PSG ports: each port has a kind of its own (core/vdp_ports.h).
  kVdpPorts,
  // A window onto another CPU's bus: each address has the kind of the region
  // that bus shows there.
  kWindow,
};

enum class WriteKind : uint8_t {
  // May change anything, memory a CPU fetches its code from included (the
  // default).
  kSideEffects = 0,
  // Changes the bytes written and nothing else.
  kMemory,
  // Changes nothing.
  kDropped,
  // Changes its chip's registers and memories alone, none of which a CPU
  // fetches code from (the sound chips, the VDP, a bank register).
  kChip,
  // A window onto another CPU's bus, which may reach any of its regions.
  kWindow,
};

// Reads that change nothing and return what the region holds: memory, or
// nothing at all.
constexpr bool ReadsPlainly(ReadKind k) {
  return k == ReadKind::kMemory || k == ReadKind::kUnmapped;
}
// Writes that change at most the bytes written.
constexpr bool WritesPlainly(WriteKind k) {
  return k == WriteKind::kMemory || k == WriteKind::kDropped;
}
