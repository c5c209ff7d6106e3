/*
 * Turns the machine's subject, region flags and game name into the caption text, holding no state;
 * cartridge titles pass through the blank reducer, disc titles do not.
 */
#include "host/window_title.h"

std::string ReduceBlanks(const std::string& text) {
  std::string out;
  // Only a space following a kept space is dropped, so "A   B" becomes "A B", but a leading or
  // trailing run still leaves one space, and tabs stay.
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

std::string WindowTitleText(const MachineTitle& t) {
  switch (t.Subject) {
    case TitleSubject::kIdle:
      return "Kivo Quenrath mod - Idle";
    case TitleSubject::kGenesis:
      // Reducing after joining also merges blanks at the start of the name with the prefix's final
      // one.
      return ReduceBlanks((t.Overseas == 1 && t.Pal == 0 ? "Kivo Quenrath mod - Genesis : "
                                                         : "Kivo Quenrath mod - Megadrive : ") +
                          t.Game);
    case TitleSubject::kSegaCd:
      return (t.Pal != 1 && t.Overseas == 1 ? "Kivo Quenrath mod - SegaCD : " : "Kivo Quenrath mod - MegaCD : ") +
             t.Game;
    case TitleSubject::kSegaCdStart:
      return "Kivo Quenrath mod - Sega CD : initializing, please wait ...";
    case TitleSubject::kSegaCdReload:
      return "Kivo Quenrath mod - Sega CD : re-initializing, please wait ...";
    case TitleSubject::k32x:
      return ReduceBlanks((t.Pal == 1 ? "Kivo Quenrath mod - 32X (PAL) : " : "Kivo Quenrath mod - 32X (NTSC) : ") +
                          t.Game);
  }
  return "Kivo Quenrath mod";
}
