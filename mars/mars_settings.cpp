/*
 * Holds the starting PWM settings: enabled, at volume 256.
 */
#include "mars/mars.h"

int PwmEnabled = 1;
int PwmVolume = 256;
