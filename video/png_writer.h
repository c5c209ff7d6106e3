// PNG files of the console picture, for screenshots, tests and developers.
#pragma once
#include <cstdint>
#include <string>

// The picture cut out of a frame buffer: from column 8 of each line, 320
// (H40) or 256 (H32) pixels wide, `lines` high (224 or 240).
struct FramePicture {
  int width = 320;
  int lines = 224;
};

// The picture of the current frame as the video output presents it: width by
// the frame's register 12, height by Lines_Visible.
FramePicture CurrentFramePicture();

// Writes 8-bit RGB PNG files. Each returns an empty string on success, else
// a message saying what failed (the file is then removed).
// 32-bit pixels 0x??RRGGBB, `stride` pixels per row.
std::string WritePngRgb32(const std::string& path, const uint32_t* pixels, int width, int height,
                          int stride);
// 16-bit pixels, RGB565 or (rgb555 true) RGB555.
std::string WritePngRgb16(const std::string& path, const uint16_t* pixels, int width, int height,
                          int stride, bool rgb555);
// The picture of FrameBuffer32 or FrameBuffer16 (by ColorDepth32).
std::string WriteFrameBufferPng(const std::string& path, const FramePicture& picture,
                                bool rgb555 = false);

// CRC-32 of the picture's pixels as 8-bit RGB triples (independent of the
// frame buffer's depth only when the colours convert exactly).
uint32_t FramePictureCrc32(const FramePicture& picture, bool rgb555 = false);
