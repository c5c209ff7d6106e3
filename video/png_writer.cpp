/*
 * Turns console pictures into PNG files or a checksum. The public writers pass their pixels, pixel
 * size and row converter to WritePng, which checks the size, opens the file and hands a PngJob to
 * EncodePng; that converts and writes one row at a time through a single RGB buffer. Failures come
 * back as text, libpng's by way of the job's error field. FramePictureCrc32 uses the same row
 * converters but touches no file.
 */
#include "video/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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
// Full scale stays full: 63 gives 252 | 3 = 255, where the shift alone would stop at 252.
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

// libpng reports errors by longjmp: the part of the writer that can be
// jumped out of keeps only plain data in its frame.
struct PngJob {
  // Opened and closed by WritePng; the encoder only writes to it.
  FILE* file;
  const uint8_t* base;
  size_t pixelSize;
  // The stride counts pixels, not bytes, and may exceed the width, as it does for the bordered
  // frame buffers.
  int width, height, stride;
  bool rgb555;
  RowFn rowFn;
  // Room for one converted row, width * 3 bytes, owned by WritePng's vector.
  uint8_t* rgb;
  // Starts zero-filled, so an empty first byte means that no message was stored.
  char error[160];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->error, sizeof job->error, "%s", message ? message : "libpng error");
  // libpng does not allow an error handler to return; this lands in EncodePng's setjmp branch,
  // which frees the structures.
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// Returns true when the whole image was written to job->file.
bool EncodePng(PngJob* job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning);
  if (!png) {
    std::snprintf(job->error, sizeof job->error, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(job->error, sizeof job->error, "out of memory");
    return false;
  }
  // Both pointers are set before this point and not changed afterwards, so they still hold their
  // values when a jump comes back here. Rows already written stay in the file, and WritePng deals
  // with them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, job->file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job->width),
               static_cast<png_uint_32>(job->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < job->height; ++y) {
    // The offset is widened to size_t before multiplying, then scaled from pixels to bytes by
    // pixelSize.
    job->rowFn(job->base + static_cast<size_t>(y) * job->stride * job->pixelSize, job->width,
               job->rgb555, job->rgb);
    png_write_row(png, job->rgb);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string WritePng(const std::string& path, const uint8_t* base, size_t pixelSize, int width,
                     int height, int stride, bool rgb555, RowFn rowFn) {
  if (!base || width <= 0 || height <= 0 || stride < width || width > 65535 || height > 65535)
    return "invalid picture size";
  // Allocated outside EncodePng, so a longjmp never skips this vector's destructor.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot create " + path + ": " + std::strerror(errno);
  PngJob job{file, base, pixelSize, width, height, stride, rgb555, rowFn, rgb.data(), {}};
  // Only a regular file is removed after a failure, never a device or pipe.
  struct stat st {};
  const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  std::string error;
  if (!EncodePng(&job)) error = job.error[0] ? job.error : "libpng error";
  // Buffered output may fail only when flushed or closed, so both are checked; an earlier message
  // is kept because it names the first cause.
  if ((std::fflush(file) != 0 || std::ferror(file)) && error.empty())
    error = "cannot write " + path + ": " + std::strerror(errno);
  if (std::fclose(file) != 0 && error.empty())
    error = "cannot write " + path + ": " + std::strerror(errno);
  // Comes after fclose, so the stream is finished with before its partial file is deleted.
  if (!error.empty() && regular) std::remove(path.c_str());
  return error;
}

// These limits keep reads inside the frame buffers: 8 + 320 = 328 of 336 columns, and at most 240
// lines. They also bound the fixed row buffer in FramePictureCrc32.
bool ValidPicture(const FramePicture& p) {
  return (p.width == 320 || p.width == 256) && p.lines > 0 && p.lines <= kLineBufferLines;
}

}  // namespace

FramePicture CurrentFramePicture() {
  FramePicture p;
  // Bit 0 alone decides here, unlike H40(), which also accepts bit 7: a value of 0x80 gives 256.
  p.width = VdpState::H40Bit0In(VdpFrameSet4()) ? 320 : 256;
  // Any count other than 240 becomes 224, so the result always passes ValidPicture.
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

std::string WriteFrameBufferPng(const std::string& path, const FramePicture& picture, bool rgb555) {
  if (!ValidPicture(picture)) return "invalid picture size";
  if (ColorDepth32)
    return WritePngRgb32(path, FrameBuffer32 + 8, picture.width, picture.lines, kLineBufferWidth);
  return WritePngRgb16(path, FrameBuffer16 + 8, picture.width, picture.lines, kLineBufferWidth,
                       rgb555);
}

uint32_t FramePictureCrc32(const FramePicture& picture, bool rgb555) {
  // A refused picture gives 0 rather than a message, so callers cannot tell it from a real
  // checksum of 0.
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
    // Each row continues the previous value, so the result equals one CRC over all the rows joined
    // together, without the borders.
    crc = crc32(crc, rgb, static_cast<uInt>(picture.width * 3));
  }
  return static_cast<uint32_t>(crc);
}
