/*
 * Holds the gate record beside a controller that does nothing: every read gives 0.
 */
#include "segacd/cdc_standin.h"

CdcGateRecord CdcGate;

uint32_t CdcReadRegister() { return 0; }
void CdcWriteRegister(uint32_t) {}
uint32_t CdcReadHostDataMain() { return 0; }
uint32_t CdcReadHostDataSub() { return 0; }
void CdcDmaStep() {}
void CdcReset() { CdcGate = {}; }
