// Hand-made CD boot ROMs and discs for the tests: a boot ROM that only
// releases the sub CPU and exchanges words with it, and one that keeps every
// CD chip busy (the running machine of the state and movie tests), and ISO
// images of a generated data track.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cd_boot {

// Big-endian stores into a 68000 image.
void Put16(std::vector<uint8_t>& m, uint32_t a, uint32_t v);
void Put32(std::vector<uint8_t>& m, uint32_t a, uint32_t v);
void PutCode(std::vector<uint8_t>& m, uint32_t a, const std::vector<uint16_t>& words);

// A 128 KB boot ROM: vectors, the console header, and main code at 0x200
// that releases the sub CPU, waits for the sub CPU's status word 0, writes
// 0x5AA5 to command word 0 and waits.
std::vector<uint8_t> HandshakeBootRom();
// Its sub program for program RAM: vectors, then it sets a word-RAM byte
// with TAS, marks status word 0 and copies command word 0 into status word 1
// once the main CPU wrote it.
std::vector<uint8_t> HandshakeSubProgram();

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
