// Screenshots: the current picture as a numbered PNG or BMP file in the
// "Screen Shot path" folder, or as an image on the clipboard.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// "Screen Shot path" and "Screenshot Use PNG" ([General], [Graphics]).
#include "host/capture.h"

// The picture's size: 320 wide when it is full width or "Proper Aspect
// Ratio" is on, else 256; 240 or 224 lines.
int ScreenshotWidth(bool fullWidth);
int ScreenshotHeight(bool lines240);

// The 54-byte BMP file header and information header for a 24-bit
// bottom-up image; the information header alone (from byte 14) is the
// clipboard's bitmap header (bits 24 or 32).
void WriteBmpHeaders(uint8_t* out, int width, int height);
void WriteBitmapInfoHeader(uint8_t* out, int width, int height, int bits);

// The file name of screenshot number n: folder + RomName + "_" + n with at
// least three digits + ".png" or ".bmp".
std::string ScreenshotName(const std::string& folder, const std::string& romName, int n, bool png);

// The palette of an image if it has at most 256 distinct colours: the
// distinct pixel values 0xAARRGGBB in ascending order (every fully
// transparent pixel counting as 0), and whether any pixel is not opaque.
struct PngPalette {
  std::vector<uint32_t> Colours;  // empty: more than 256 colours
  bool Translucent = false;
};
PngPalette PngBuildPalette(const uint8_t* image, int width, int height);
// Encodes a bottom-up 32-bit (blue, green, red, alpha) image as PNG: palette
// when it has at most 256 colours, else RGB, or RGB with alpha when a pixel
// is not opaque. Returns 1, or 0 after an error.
int PngWriteImage(const uint8_t* image, int width, int height, std::FILE* file);
int PngWriteImage(const uint8_t* image, int width, int height, std::vector<uint8_t>& out);
// The same into a buffer of capacity bytes: the PNG's size, 0 when it does
// not fit or fails.
size_t PngEncodeToMemory(size_t capacity, uint8_t* buffer, const uint8_t* image, int width, int height);

// Saves frame (a frame buffer) as the next free screenshot file; 1 saved,
// 0 nothing saved (no game, no free number, an error).
int SaveScreenshot(const void* frame, int flags, bool fullWidth, bool lines240);
// The same for the current picture.
int CaptureScreenToFile();
// The path of the last screenshot saved, empty before the first.
const std::string& LastScreenshotPath();

// The clipboard: a platform that can hold images supplies the writer, which
// gets the bitmap (information header and pixels, 24 or 32 bits) and, when
// not empty, a PNG of the same picture; it returns 1 when the clipboard took
// it. Without a writer the copy is refused with a message.
using ClipboardImageWriter = int (*)(const std::vector<uint8_t>& dib, const std::vector<uint8_t>& png);
extern ClipboardImageWriter ClipboardImageHook;
int CopyScreenshotToClipboard(const void* frame, int flags, bool fullWidth, bool lines240);
int CaptureScreenToClipboard();
