#include "formats/png_encoding.h"

#include <png.h>

#include <csetjmp>

namespace korvane {

namespace {

struct PngSink {
  std::vector<uint8_t>* bytes;
  std::string* error;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void NothingToFlush(png_structp) {}

// libpng reports an error by calling this, which must not return: it jumps back to the setjmp below.
[[noreturn]] void FailEncoding(png_structp png, png_const_charp message) {
  PngSink* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  *sink->error = std::string("libpng: ") + message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's part of the work. No object with a destructor lives in this frame, so the jump back from an
// error skips nothing.
bool WriteImage(png_structp png, png_infop info, const RgbImage& image, png_bytep* rows, PngSink* sink) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_write_fn(png, sink, AppendBytes, NothingToFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool EncodePng(const RgbImage& image, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  error.clear();
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const Rgb* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(reinterpret_cast<const uint8_t*>(row));
  }
  PngSink sink{&bytes, &error};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, FailEncoding, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && WriteImage(png, info, image, rows.data(), &sink);
  png_destroy_write_struct(&png, &info);
  if (!written) {
    bytes.clear();
    if (error.empty())
      error = "libpng cannot start";
  }
  return written;
}

}  // namespace korvane
