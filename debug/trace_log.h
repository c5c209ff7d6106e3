// Instruction tracing and access logging for the main and the sub 68000.
//
// Tracing writes one line per executed instruction (address, opcode, text,
// registers, flags) into "trace.log" / "trace_cd.log", at most 64 lines per
// address between a start and a stop. Access logging writes one line per
// data access inside the ranges of "hook_log.txt" / "hook_log_cd.txt" into
// "hook.txt" / "hook_cd.txt". All files live in TraceLogFolder (empty: the
// current folder). The listeners are registered on the hook fan-out only
// while their switch is on.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "cpu/hooks.h"

extern uint8_t InstructionTraceFlag;
extern uint8_t AccessLogFlag;
// Folder the trace and log files are read from and written to ("" = the
// current folder; tests point it at a temporary folder).
extern std::string TraceLogFolder;

struct AccessLogEntry {
  uint32_t Mode = 0;
  uint32_t First = 0;
  uint32_t Last = 0;
  bool Active = false;  // pc group: between first and last
  bool Used = false;    // read from the file; an unused entry matches nothing
};

struct AccessLogRanges {
  AccessLogEntry Pc[3], Rd[3], Wr[3], Ppu[3];
  bool Loaded = false;
};

// Parses a range file's text: twelve items "hook_pc1 m f l" .. "hook_ppu3 m f
// l" in their fixed order, white space free between them. Replaces every
// entry of out (the ones after the first item that does not match are
// unused) and clears the pc group's active flags. Returns the number of
// items read (0-12).
int ParseAccessLogRanges(const char* text, size_t size, AccessLogRanges& out);

// Whether an access of n bytes at address lies in the entry's range (mode bit
// 0: one plain range; clear: the bank window, halves compared apart).
bool AccessLogRangeMatches(const AccessLogEntry& entry, uint32_t address, uint32_t n);

// The ranges in force for each instance (tests may inspect them).
extern AccessLogRanges MainAccessLogRanges;
extern AccessLogRanges SubAccessLogRanges;

// The commands: flip the switch, open or close the files, show the message.
int ToggleInstructionTrace();
int ToggleAccessLog();
// Switches both off and closes every file (program exit, tests).
void StopTraceAndLogging();

// The trace line of an instruction, without its line end: address, opcode
// bytes, text, registers and flags. sub selects the sub 68000.
std::string TraceLineText(bool sub, uint32_t address);

// The listeners (exposed for tests that feed events by hand).
void TraceMainListener(CpuHookEvent event, CpuHookRecord& record);
void TraceSubListener(CpuHookEvent event, CpuHookRecord& record);
void AccessLogMainListener(CpuHookEvent event, CpuHookRecord& record);
void AccessLogSubListener(CpuHookEvent event, CpuHookRecord& record);
