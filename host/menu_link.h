// What the main menu reads of the parts below the front end, registered by
// each part (frontend/menu.h builds the menu from it).
#pragma once
#include <string>

// What the menu reads of subsystems that have not landed yet; a null entry
// reads as "nothing there" (no netplay, no script window...).
struct MenuStateLink {
  bool (*NetplayAvailable)() = nullptr;
  bool (*InstructionTracing)() = nullptr;
  bool (*AccessLogging)() = nullptr;
  int (*ScriptWindowCount)() = nullptr;
  std::string (*ScriptWindowTitle)(int index) = nullptr;
  bool (*ScriptOpenInWindow)(const std::string& path) = nullptr;
};
extern MenuStateLink MenuLink;
