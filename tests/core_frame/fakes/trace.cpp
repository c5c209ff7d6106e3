/*
 * Holds the event list and knobs shared by the fakes: they report through Log, which filters by
 * Record, and tests compare Trace afterwards.
 */
#include "fakes/trace.h"

#include <cstdio>

namespace fake {

std::vector<std::string> Trace;
std::vector<std::string> Record;
uint32_t Odometer68k;
uint32_t Overshoot68k;
void (*DuringRun)(uint32_t);
uint32_t OdometerZ80;
uint32_t DmaShare = 1000;
uint32_t StatusRead = 0x3400;
uint32_t HvCounter = 0x12;
uint32_t HCounter = 0x34;
std::string LastMessage;
std::string Title;
std::string ArchivePath;
std::string CuePath;
std::string CueDataFile;

void Log(const std::string& event) {
  if (!Record.empty()) {
    bool wanted = false;
    for (const auto& prefix : Record)
      if (event.compare(0, prefix.size(), prefix) == 0) wanted = true;
    if (!wanted) return;
  }
  Trace.push_back(event);
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// StatusRead, HvCounter and HCounter are not restored here, so a test that changes them must put
// them back.
void Reset() {
  Trace.clear();
  Record.clear();
  Odometer68k = 0;
  Overshoot68k = 0;
  DuringRun = nullptr;
  OdometerZ80 = 0;
  DmaShare = 1000;
  LastMessage.clear();
  Title.clear();
  ArchivePath.clear();
  CuePath.clear();
  CueDataFile.clear();
}

}  // namespace fake
