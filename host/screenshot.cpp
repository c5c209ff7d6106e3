/*
 * Turns the current picture into a BMP or PNG file, or into a bitmap and PNG pair for the
 * clipboard. Both routes go through ConvertPicture, which yields bottom-up pixels behind room for
 * a header; the PNG writer reads those same rows from the last to the first. PngBuildPalette
 * decides between a palette and a true-colour PNG, and EncodePng owns the libpng structures while
 * its caller chooses the output. Failures come back as 0, in some cases with a message on screen.
 */
#include "host/screenshot.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/rom.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/redraw.h"
#include "host/capture_frame.h"
#include "host/file_write.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/update.h"

// While this is null, copying to the clipboard ends with a message and 0.
ClipboardImageWriter ClipboardImageHook = nullptr;

namespace {

// Changes only after a file has been written completely, so a failed save keeps the previous path.
std::string lastPath;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Bytes stored as blue, green, red, alpha become 0xAARRGGBB. Fully transparent pixels all become 0
// whatever their colour, so together they take one palette entry.
uint32_t PixelValue(const uint8_t* p) {
  if (p[3] == 0) return 0;
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

// With Grow set, Buffer, Capacity and Size stay unused.
struct MemoryOut {
  uint8_t* Buffer = nullptr;
  size_t Capacity = 0;
  size_t Size = 0;
  std::vector<uint8_t>* Grow = nullptr;  // when set, the PNG goes here instead
};

void MemoryWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<MemoryOut*>(png_get_io_ptr(png));
  if (out->Grow) {
    out->Grow->insert(out->Grow->end(), data, data + length);
    return;
  }
  // Comparing with the space left avoids a sum that could wrap, as Size does not exceed Capacity.
  // png_error does not return: it jumps to the latest setjmp, and the encoding ends with 0.
  if (length > out->Capacity - out->Size) png_error(png, "Buffer overflow");
  std::memcpy(out->Buffer + out->Size, data, length);
  out->Size += length;
}
void MemoryFlush(png_structp) {}

// Writes the image through an initialised libpng write structure; the
// caller has set the output. Returns 1, or 0 after a libpng error.
int WriteImage(png_structp png, png_infop info, const uint8_t* image, int width, int height) {
  // The palette and the row are built before setjmp, so a jump back finds both complete and the
  // return frees them. This setjmp also replaces the one EncodePng made.
  PngPalette palette = PngBuildPalette(image, width, height);
  // Four bytes per pixel cover the largest row form; palette rows use one and RGB rows three.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  if (setjmp(png_jmpbuf(png))) return 0;
  const size_t stride = static_cast<size_t>(width) * 4;
  if (!palette.Colours.empty()) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    png_byte alpha[256];
    int n = static_cast<int>(palette.Colours.size());
    for (int i = 0; i < n; ++i) {
      uint32_t v = palette.Colours[static_cast<size_t>(i)];
      entries[i] = {static_cast<png_byte>(v >> 16), static_cast<png_byte>(v >> 8), static_cast<png_byte>(v)};
      alpha[i] = static_cast<png_byte>(v >> 24);
    }
    png_set_PLTE(png, info, entries, n);
    if (palette.Translucent) png_set_tRNS(png, info, alpha, n, nullptr);
    png_write_info(png, info);
    // PNG stores the top line first, while the image holds the bottom line first.
    for (int y = height - 1; y >= 0; --y) {
      const uint8_t* src = image + static_cast<size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        uint32_t v = PixelValue(src + x * 4);
        if (!palette.Translucent) v |= 0xFF000000u;
        // The search relies on Colours being sorted and holding every pixel value of this image,
        // so it finds an exact match with an index of at most 255.
        auto it = std::lower_bound(palette.Colours.begin(), palette.Colours.end(), v);
        row[static_cast<size_t>(x)] = static_cast<uint8_t>(it - palette.Colours.begin());
      }
      png_write_row(png, row.data());
    }
  } else {
    int type = palette.Translucent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The image has blue first and PNG wants red first. The palette branch needs no such call
    // because it builds its entries in order.
    png_set_bgr(png);
    for (int y = height - 1; y >= 0; --y) {
      const uint8_t* src = image + static_cast<size_t>(y) * stride;
      if (palette.Translucent) {
        std::memcpy(row.data(), src, stride);
      } else {
        for (int x = 0; x < width; ++x) std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  return 1;
}

template <typename SetOutput>
int EncodePng(const uint8_t* image, int width, int height, SetOutput setOutput) {
  if (!image || width <= 0 || height <= 0) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return 0;
  }
  int result = 0;
  // Catches libpng errors raised while the output is being set up. Control then reaches the shared
  // clean-up with result still 0.
  if (!setjmp(png_jmpbuf(png))) {
    setOutput(png);
    result = WriteImage(png, info, image, width, height);
  }
  png_destroy_write_struct(&png, &info);
  return result;
}

// The picture converted into a bitmap: header bytes of headerSize, then the
// bottom-up pixels of bytesPerPixel.
std::vector<uint8_t> ConvertPicture(const void* frame, int flags, bool fullWidth, bool lines240, size_t headerSize,
                                    bool output32) {
  int w = ScreenshotWidth(fullWidth), h = ScreenshotHeight(lines240);
  // Rows are packed without padding. That suits BMP, which wants rows in multiples of four bytes:
  // 256 * 3 = 768 and 320 * 3 = 960 both qualify. Another width could break this at 24 bits.
  std::vector<uint8_t> data(headerSize + static_cast<size_t>(w) * static_cast<size_t>(h) * (output32 ? 4 : 3));
  // Only the flags describing the source are taken from the caller; the output depth comes from
  // output32 alone.
  int f = (flags & (kCaptureRgb555 | kCaptureSource32)) | (output32 ? kCaptureOutput32 : 0);
  CaptureConvertFrame(fullWidth, lines240, w, frame, data.data() + headerSize, f, h);
  return data;
}

}  // namespace

int ScreenshotWidth(bool fullWidth) { return fullWidth || ProperAspectRatio ? 320 : 256; }
int ScreenshotHeight(bool lines240) { return lines240 ? 240 : 224; }

// Writes exactly 40 bytes. The positive height marks the rows as bottom-up, matching
// ConvertPicture.
void WriteBitmapInfoHeader(uint8_t* out, int width, int height, int bits) {
  std::memset(out, 0, 40);
  Put32(out, 40);
  Put32(out + 4, static_cast<uint32_t>(width));
  Put32(out + 8, static_cast<uint32_t>(height));
  Put16(out + 12, 1);
  Put16(out + 14, static_cast<uint32_t>(bits));
  Put32(out + 20, static_cast<uint32_t>(width * (bits / 8) * height));
  Put32(out + 24, 3780);
  Put32(out + 28, 3780);
}

void WriteBmpHeaders(uint8_t* out, int width, int height) {
  std::memset(out, 0, 14);
  out[0] = 'B';
  out[1] = 'M';
  // The pixels start after 14 + 40 = 54 bytes; a 320 x 224 picture makes a file of 215040 + 54 =
  // 215094 bytes.
  Put32(out + 2, static_cast<uint32_t>(54 + width * height * 3));
  Put32(out + 10, 54);
  WriteBitmapInfoHeader(out + 14, width, height, 24);
}

std::string ScreenshotName(const std::string& folder, const std::string& romName, int n, bool png) {
  char number[16];
  // Three digits are a minimum: 7 gives 007 and 1000 stays 1000. No separator is added after the
  // folder, so it must bring its own.
  std::snprintf(number, sizeof number, "%03d", n);
  return folder + romName + "_" + number + (png ? ".png" : ".bmp");
}

PngPalette PngBuildPalette(const uint8_t* image, int width, int height) {
  PngPalette p;
  std::vector<uint32_t> colours;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  bool tooMany = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* px = image + i * 4;
    if (px[3] != 255) p.Translucent = true;
    // Once there are too many colours the loop goes on only to learn whether some pixel is
    // translucent, which the true-colour form needs as well.
    if (tooMany) continue;
    uint32_t v = PixelValue(px);
    auto it = std::lower_bound(colours.begin(), colours.end(), v);
    if (it != colours.end() && *it == v) continue;
    // Reached by the 257th distinct colour, since known ones were skipped above. Colours then
    // stays empty, which tells WriteImage to write true colour.
    if (colours.size() == 256) {
      tooMany = true;
      continue;
    }
    colours.insert(it, v);
  }
  if (!tooMany) p.Colours = std::move(colours);
  return p;
}

// The file stays open and remains the caller's to close.
int PngWriteImage(const uint8_t* image, int width, int height, std::FILE* file) {
  if (!file) return 0;
  return EncodePng(image, width, height, [&](png_structp png) { png_init_io(png, file); });
}

// Appends to out, which may hold part of a PNG after a failure.
int PngWriteImage(const uint8_t* image, int width, int height, std::vector<uint8_t>& out) {
  MemoryOut sink;
  sink.Grow = &out;
  return EncodePng(image, width, height,
                   [&](png_structp png) { png_set_write_fn(png, &sink, MemoryWrite, MemoryFlush); });
}

size_t PngEncodeToMemory(size_t capacity, uint8_t* buffer, const uint8_t* image, int width, int height) {
  MemoryOut sink;
  sink.Buffer = buffer;
  // A null buffer counts as no room, so the first write fails and the result is 0.
  sink.Capacity = buffer ? capacity : 0;
  int ok = EncodePng(image, width, height,
                     [&](png_structp png) { png_set_write_fn(png, &sink, MemoryWrite, MemoryFlush); });
  return ok ? sink.Size : 0;
}

const std::string& LastScreenshotPath() { return lastPath; }

int SaveScreenshot(const void* frame, int flags, bool fullWidth, bool lines240) {
  if (!SystemFlags.LoadedGame || !frame) return 0;
  // The redraw has to come before ConvertPicture, which reads the pixels.
  if (CleanAvi) RedrawScreen();
  std::string folder = ResolveProgramPath(ScreenShotPath);
  bool png = ScreenshotUsePng != 0;
  int fd = -1, n = 0;
  std::string name;
  for (; n <= 99999; ++n) {
    name = ScreenshotName(folder, RomName, n, png);
    // A new file only: an existing one (or a link) is never written over.
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A taken name moves on to the next number. Another error, such as a missing folder, would
    // repeat for each number, so it ends the search.
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return 0;
  // The name is taken; the picture goes over it whole through the one
  // writer, and a picture that cannot be written takes the name back.
  ::close(fd);
  int w = ScreenshotWidth(fullWidth), h = ScreenshotHeight(lines240);
  // PNG asks for 32-bit pixels and BMP for 24-bit ones. Both leave 54 bytes in front, so the
  // encoder starts reading after them.
  std::vector<uint8_t> data = ConvertPicture(frame, flags, fullWidth, lines240, 54, png);
  WriteBmpHeaders(data.data(), w, h);
  std::vector<uint8_t> encoded;
  std::string why;
  bool ok = true;
  if (png) {
    ok = PngWriteImage(data.data() + 54, w, h, encoded) == 1;
    if (!ok) why = "the picture cannot be encoded";
  }
  const std::vector<uint8_t>& bytes = png ? encoded : data;
  if (ok) ok = WriteFileAtomically(name, bytes.data(), bytes.size(), &why);
  if (!ok) {
    unlink(name.c_str());
    ShowMessage("Screen shot " + std::to_string(n) + " could not be written (" + name + "): " + why);
    return 0;
  }
  lastPath = name;
  char text[64];
  std::snprintf(text, sizeof text, "Screen shot %d saved (", n);
  ShowMessage(text + name + ")");
  return 1;
}

int CaptureScreenToFile() {
  CapturePicture p = CurrentCapturePicture();
  return SaveScreenshot(p.Frame, p.Flags, p.FullWidth, p.Lines240);
}

int CopyScreenshotToClipboard(const void* frame, int flags, bool fullWidth, bool lines240) {
  if (!SystemFlags.LoadedGame || !frame) return 0;
  if (CleanAvi) RedrawScreen();
  int w = ScreenshotWidth(fullWidth), h = ScreenshotHeight(lines240);
  bool pink = PinkBackground != 0;
  // The bitmap goes without the 14-byte file header, hence 40 bytes of room. It has an alpha byte
  // only with the pink background.
  std::vector<uint8_t> dib = ConvertPicture(frame, flags, fullWidth, lines240, 40, pink);
  WriteBitmapInfoHeader(dib.data(), w, h, pink ? 32 : 24);
  // The PNG beside it: the bitmap's own pixels with the pink background's
  // transparency, opaque otherwise.
  std::vector<uint8_t> image = ConvertPicture(frame, flags, fullWidth, lines240, 0, true);
  // An alpha of 255 throughout keeps PngBuildPalette from reporting translucency.
  if (!pink)
    for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;
  std::vector<uint8_t> png;
  // The bitmap is still offered when encoding fails, so the hook must cope with an empty PNG.
  if (!PngWriteImage(image.data(), w, h, png)) png.clear();
  if (!ClipboardImageHook) {
    ShowMessage("Screen shot to clipboard not available here");
    return 0;
  }
  if (!ClipboardImageHook(dib, png)) {
    ShowMessage("The clipboard did not take the screen shot");
    return 0;
  }
  ShowMessage("Screen shot saved to clipboard");
  return 1;
}

int CaptureScreenToClipboard() {
  CapturePicture p = CurrentCapturePicture();
  return CopyScreenshotToClipboard(p.Frame, p.Flags, p.FullWidth, p.Lines240);
}
