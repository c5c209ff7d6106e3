// The CD data controller: decoded sectors arrive in its buffer; the sub CPU
// programs it through a register index and data port of the gate array, and
// a transfer moves a block of the buffer to a CPU's host-data port or, one
// block per scan line, by DMA into PCM wave RAM, program RAM or word RAM.
// The end of a transfer and the arrival of a sector can raise level 5.
#pragma once
#include <cstdint>

// The gate array's side: the high byte of the mode word (destination bits
// 0-2, DSR bit 6, EDT bit 7), the register index and the DMA address.
struct CdcGateRecord {
  uint8_t Mode;
  uint8_t RegisterIndex;  // 0-15
  uint16_t DmaAddress;
};
extern CdcGateRecord CdcGate;
constexpr uint8_t kCdcDsr = 0x40;
constexpr uint8_t kCdcEdt = 0x80;

struct CdcStateRecord {
  uint8_t Comin;
  uint8_t Ifstat;   // active low: bit 3 DTBSY, bit 5 DECI, bit 6 DTEI
  int32_t Dbc;      // 16 bits as the registers see it; counted down signed
  uint16_t Dac;
  uint8_t Head[4];
  uint16_t Pt;
  uint16_t Wa;
  uint8_t Stat[4];
  uint8_t Sbout;
  uint8_t Ifctrl;   // bit 1 DOUTEN, bit 5 DECIEN, bit 6 DTEIEN
  uint8_t Ctrl[3];  // CTRL0 (bit 7 DECEN, bit 2 WRRQ), CTRL1 (bit 0 SHDREN), CTRL2
  uint16_t ReadMask;
};
extern CdcStateRecord CdcState;

// A 32 KB ring for PT and WA and a tail of one raw sector, so that a sector
// stored near the ring's end continues past it.
constexpr uint32_t kCdcBufferSize = 0x8000 + 2352;
extern uint8_t CdcBuffer[kCdcBufferSize];

// Bit 3 of the drive flags: a transfer runs.
constexpr int32_t kCdcTransferActive = 8;

uint32_t CdcReadRegister();
void CdcWriteRegister(uint32_t value);
uint32_t CdcReadHostDataMain();
uint32_t CdcReadHostDataSub();
// For the tools that only look: the register the next data-port read would
// return, and the word a host-data read by destination 2 (main) or 3 (sub)
// would return, without advancing the index, the count or the offset and
// without marking anything read.
uint32_t CdcPeekRegister();
uint32_t CdcPeekHostData(uint32_t destination);
// Once per scan line at the line's start.
void CdcDmaStep();
// HEAD0-HEAD3 from the drive's current block address.
void CdcUpdateHeader();
// A sector has been read: data (2048 user bytes) or audio (2352 raw bytes).
// Stores it into the ring by the decoder's settings, updates the status and
// raises the decoder interrupt. Returns false when the decoder is off (a
// data sector then leaves the position unchanged).
bool CdcSectorArrival(const uint8_t* sector, bool data);
void CdcReset();
// Controller and drive together.
void CdcCddReset();
