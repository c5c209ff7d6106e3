#include "video/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

using RowFn = void (*)(const void* src, int width, bool rgb555, uint8_t* rgb);

void Row32(const void* src, int width, bool, uint8_t* rgb) {
  const uint32_t* p = static_cast<const uint32_t*>(src);
  for (int x = 0; x < width; ++x) {
    rgb[3 * x] = static_cast<uint8_t>(p[x] >> 16);
    rgb[3 * x + 1] = static_cast<uint8_t>(p[x] >> 8);
    rgb[3 * x + 2] = static_cast<uint8_t>(p[x]);
  }
}

// 5- or 6-bit channels widened to 8 bits by repeating their top bits.
inline uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t Widen6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

void Row16(const void* src, int width, bool rgb555, uint8_t* rgb) {
  const uint16_t* p = static_cast<const uint16_t*>(src);
  for (int x = 0; x < width; ++x) {
    const uint32_t c = p[x];
    if (rgb555) {
      rgb[3 * x] = Widen5((c >> 10) & 31);
      rgb[3 * x + 1] = Widen5((c >> 5) & 31);
    } else {
      rgb[3 * x] = Widen5((c >> 11) & 31);
      rgb[3 * x + 1] = Widen6((c >> 5) & 63);
    }
    rgb[3 * x + 2] = Widen5(c & 31);
  }
}

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngWrite() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message ? message : "libpng error";
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

std::string WritePng(const std::string& path, const uint8_t* base, size_t pixelSize, int width,
                     int height, int stride, bool rgb555, RowFn rowFn) {
  if (!base || width <= 0 || height <= 0 || stride < width || width > 65535 || height > 65535)
    return "invalid picture size";
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  std::string error;
  {
    PngWrite w;
    w.file = std::fopen(path.c_str(), "wb");
    if (!w.file) return "cannot create " + path + ": " + std::strerror(errno);
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info) {
      error = "out of memory";
    } else if (setjmp(png_jmpbuf(w.png)) == 0) {
      png_init_io(w.png, w.file);
      png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                   8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(w.png, w.info);
      for (int y = 0; y < height; ++y) {
        rowFn(base + static_cast<size_t>(y) * stride * pixelSize, width, rgb555, rgb.data());
        png_write_row(w.png, rgb.data());
      }
      png_write_end(w.png, w.info);
    } else if (error.empty()) {
      error = "libpng error";
    }
    if (w.file && std::fflush(w.file) != 0 && error.empty())
      error = "cannot write " + path + ": " + std::strerror(errno);
    if (w.file && std::fclose(w.file) != 0 && error.empty())
      error = "cannot write " + path + ": " + std::strerror(errno);
    w.file = nullptr;
  }
  // Only a regular file this call wrote is removed: a device or a link given
  // as the path must never be deleted.
  std::error_code ec;
  if (!error.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
    std::remove(path.c_str());
  return error;
}

bool ValidPicture(const FramePicture& p) {
  return (p.width == 320 || p.width == 256) && p.lines > 0 && p.lines <= kLineBufferLines;
}

}  // namespace

FramePicture CurrentFramePicture() {
  FramePicture p;
  p.width = (VdpFrameSet4() & 1) ? 320 : 256;
  p.lines = Vdp.Lines_Visible == 240 ? 240 : 224;
  return p;
}

std::string WritePngRgb32(const std::string& path, const uint32_t* pixels, int width, int height,
                          int stride) {
  return WritePng(path, reinterpret_cast<const uint8_t*>(pixels), 4, width, height, stride, false,
                  Row32);
}

std::string WritePngRgb16(const std::string& path, const uint16_t* pixels, int width, int height,
                          int stride, bool rgb555) {
  return WritePng(path, reinterpret_cast<const uint8_t*>(pixels), 2, width, height, stride, rgb555,
                  Row16);
}

std::string WriteFrameBufferPng(const std::string& path, const FramePicture& picture,
                                bool rgb555) {
  if (!ValidPicture(picture)) return "invalid picture size";
  if (ColorDepth32)
    return WritePngRgb32(path, FrameBuffer32 + 8, picture.width, picture.lines, kLineBufferWidth);
  return WritePngRgb16(path, FrameBuffer16 + 8, picture.width, picture.lines, kLineBufferWidth,
                       rgb555);
}

uint32_t FramePictureCrc32(const FramePicture& picture, bool rgb555) {
  if (!ValidPicture(picture)) return 0;
  uint8_t rgb[320 * 3];
  uLong crc = crc32(0, nullptr, 0);
  for (int y = 0; y < picture.lines; ++y) {
    const size_t offset = static_cast<size_t>(y) * kLineBufferWidth + 8;
    if (ColorDepth32) {
      Row32(FrameBuffer32 + offset, picture.width, false, rgb);
    } else {
      Row16(FrameBuffer16 + offset, picture.width, rgb555, rgb);
    }
    crc = crc32(crc, rgb, static_cast<uInt>(picture.width * 3));
  }
  return static_cast<uint32_t>(crc);
}
