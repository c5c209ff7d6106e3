// The main window's title: the words for what the machine says it names.
#pragma once
#include <string>

#include "core/services.h"

// "Kivo Quenrath mod - Genesis : NAME" and the like; a cartridge's name has
// its runs of blanks reduced to one, a disc's name is shown as it is.
std::string WindowTitleText(const MachineTitle& title);
// The text with every run of blanks reduced to one blank.
std::string ReduceBlanks(const std::string& text);
