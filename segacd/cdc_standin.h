// The CD data controller as the gate array sees it, until the drive side is
// built: the mode byte, the register index and the DMA address are kept; with
// no disc no data arrives, so the registers and the host-data port read 0 and
// the DMA moves nothing.
#pragma once
#include <cstdint>

struct CdcGateRecord {
  uint8_t Mode;           // destination bits 0-2, DSR bit 6, EDT bit 7
  uint8_t RegisterIndex;  // 0-15
  uint16_t DmaAddress;
};
extern CdcGateRecord CdcGate;

uint32_t CdcReadRegister();
void CdcWriteRegister(uint32_t value);
uint32_t CdcReadHostDataMain();
uint32_t CdcReadHostDataSub();
// One line's share of the DMA.
void CdcDmaStep();
void CdcReset();
