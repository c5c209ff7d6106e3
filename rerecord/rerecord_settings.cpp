/*
 * Defines the shared paths and state and movie settings with their starting values.
 */
#include "rerecord/rerecord.h"

std::string SavePath = "./";
std::string SramPath = "./";
std::string BramPath = "./";
std::string MoviePath = "./";
int StateSlot = 0;
int MovieDefaultReadOnly = 1;
int MovieBasedStateNames = 1;
int MovieAutoClose = 0;
int AutoBackupEnabled = 0;
