// What the stand-ins of core/services_standin.cpp let a caller observe.
// These exist only until the owning subsystems replace the stand-ins.
#pragma once
#include <string>

extern std::string StandinLastMessage;  // the last on-screen message text
extern int StandinMessageCount;         // on-screen messages shown so far
extern std::string StandinWindowTitle;  // the last main window caption
