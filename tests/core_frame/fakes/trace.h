// The shared record of what the core asked of its neighbours, and the knobs
// of the fakes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fake {

extern std::vector<std::string> Trace;
// Which kinds of events are recorded (prefixes; empty records everything).
extern std::vector<std::string> Record;
void Log(const std::string& event);
std::string Hex(uint32_t v);

// 68000: the odometer, and cycles a run overshoots its target by.
extern uint32_t Odometer68k;
extern uint32_t Overshoot68k;
// Called from inside every M68kRun, before the odometer moves (e.g. to make
// bus accesses at a chosen odometer value).
extern void (*DuringRun)(uint32_t target);
// Z80: its odometer.
extern uint32_t OdometerZ80;
// VDP: bytes a DMA moves per line (the fake's share), status word read.
extern uint32_t DmaShare;
extern uint32_t StatusRead;
extern uint32_t HvCounter;
extern uint32_t HCounter;
// The movie's status the shell's links answer (kMovieNone ...).
extern int MovieStatus;
// Services: the last on-screen message and window title.
extern std::string LastMessage;
extern std::string Title;
// Front end and CD add-on: the one path that opens as a recognised archive,
// and the data file that the cue sheet at CuePath names.
extern std::string ArchivePath;
extern std::string CuePath;
extern std::string CueDataFile;

void Reset();

}  // namespace fake
