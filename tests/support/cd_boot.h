// A hand-made CD boot ROM that keeps every CD chip busy (the running machine
// of the state and movie tests), and ISO images of a generated data track.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cd_boot {

// Big-endian stores into a 68000 image.
void Put16(std::vector<uint8_t>& m, uint32_t a, uint32_t v);
void Put32(std::vector<uint8_t>& m, uint32_t a, uint32_t v);
void PutCode(std::vector<uint8_t>& m, uint32_t a, const std::vector<uint16_t>& words);

// A 128 KB boot ROM whose main CPU copies its own sub program into program
// RAM, releases the sub CPU and then, once per frame, changes colour 0,
// logs pad 1 and the sub CPU's status words into work RAM, hands word RAM
// to the sub CPU every 32 frames and reads it back once it is returned. The
// sub program plays the disc from block 0 with the data controller storing
// sectors, moves them alternately by DMA into program RAM and word by word
// through its host-data port (so a transfer spans frames), plays PCM
// channel 0 from a saw in wave RAM, runs the general timer, and draws a
// stamp operation of 255 lines (about two frames) into word RAM whenever it
// is given word RAM, returning it when the drawing ends.
std::vector<uint8_t> BusyBootRom();

// An ISO image of n 2048-byte sectors: the disc system header, "SEGA MEGA
// DRIVE " at 0x100, the name name at 0x120, region 'U'; every other sector s
// holds s and the byte index in its words.
std::vector<uint8_t> IsoImage(int sectors, const std::string& name = "KIVO STATE DISC");

}  // namespace cd_boot
