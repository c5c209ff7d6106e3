/*
 * Defines the capture settings with the values they start from.
 */
#include "host/capture.h"

int AviSound;
int AviSyncWithMovie;
int AviSplitMb = 1953;
int AviFitHeight = 1;
std::string ScreenShotPath = "./";
int ScreenshotUsePng = 1;
