// The user options that the system core reads, with their defaults. The
// configuration file binds them to their ini keys.
#pragma once
#include <string>

// "Country": -1 automatic, 0 Japan NTSC, 1 USA, 2 Europe, 3 Japan PAL.
extern int Country;
// "Prefered Country 1".."3": automatic detection order, 0 USA, 1 Japan, 2 Europe.
extern int CountryOrder[3];
// "Main SH2 Speed", "Slave SH2 Speed" (percent).
extern int MainSh2Speed;
extern int SlaveSh2Speed;
// "Auto Fix Checksum" (section Options).
extern int AutoFixChecksum;
// "Perfect synchro between main and sub CPU (Sega CD)".
extern int PerfectSynchro;
// BIOS files: "Genesis Bios", "USA CD Bios", "EUROPE CD Bios", "JAPAN CD Bios",
// "32X 68000 Bios", "32X Master SH2 Bios", "32X Slave SH2 Bios".
extern std::string GenesisBiosPath;
extern std::string UsaCdBiosPath;
extern std::string EuropeCdBiosPath;
extern std::string JapanCdBiosPath;
extern std::string Mars68kBiosPath;
extern std::string MarsMasterBiosPath;
extern std::string MarsSlaveBiosPath;
// Colour settings: "Contrast", "Brightness", "Red Max", "Green Max",
// "Blue Max", "Greyscale", "Invert", "Pink Background".
extern int Contrast;
extern int Brightness;
extern int RedMax;
extern int GreenMax;
extern int BlueMax;
extern int Greyscale;
extern int Invert;
extern int PinkBackground;
// Section General: "IPS Patch path".
extern std::string IpsPatchPath;

// A path from the settings or the user as a host path: '\' is taken as a
// separator, and a relative path resolves against the program folder.
std::string ResolveProgramPath(const std::string& path);
