/*
 * Defines the CD settings with the values they start with.
 */
#include "segacd/segacd.h"

int CdDriveIndex = 0;
int RamCartPlugged = 1;
int RamCartSizeCode = 3;
int PcmEnabled = 1;
int CddaEnabled = 1;
int PcmVolume = 256;
int CddaVolume = 256;
