// language.dat: one section per language, the English text as key, the
// translation as value. LookupText finds a text in the section of the chosen
// language ("Language" of [General]); TranslateControl does the same for a
// dialog control and adds its shortcut text.
#pragma once
#include <string>
#include <vector>

#include "host/shell_text.h"  // ShellTextBuffer: the last looked-up text

constexpr int kMaxLanguages = 50;       // the Help menu lists at most 50
constexpr int kMaxLanguageName = 31;

extern std::vector<std::string> LanguageList;
extern int LanguageIndex;         // "Language": index into LanguageList

// The translation file (ProgramFolder + "language.dat" unless set).
std::string LanguageFile();
// Rebuilds LanguageList from the file; a missing or section-less file gets
// the section [English] with "Menu Language" = "&English menu".
void LoadLanguageList();
// The value of key in the current language's section, or defaultText; at
// most 1023 characters. Also left in ShellTextBuffer.
const std::string& LookupText(const std::string& key, const std::string& defaultText);
// The same lookup in a named section.
std::string LookupTextIn(const std::string& section, const std::string& key, const std::string& defaultText);
// A dialog control's text: LookupText, then the shortcut text of the control
// identifier (a tab, and the bound hotkey when there is one).
std::string TranslateControl(int controlId, const std::string& key, const std::string& defaultText);
// Forgets the cached file (after it was changed on disk).
void LanguageFileChanged();
