// The 32X add-on as the rest of the machine sees it. mars/mars_standin.cpp
// gives the add-on's absence until the add-on's own files define these; the
// add-on then deletes the stand-in.
#pragma once

struct Main68kHandlerSet;

// The main 68000's handlers while the 32X is mapped in.
extern const Main68kHandlerSet MarsHandlerSet;

// Settings: "PWM State", "PWM Volume".
extern int PwmEnabled;
extern int PwmVolume;
