// No capture yet: the capture never runs.
#include "host/capture.h"

int AviCaptureRunning;
int AviAddSound(int, const void*) { return 0; }
void AviCaptureFrame() {}
