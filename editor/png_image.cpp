/*
 * Decodes a narrow form of PNG from memory into a Surface. DecodePng walks the chunks, checks
 * their CRCs and joins the IDAT data into one zlib stream; InflateStored copies that stream's
 * stored blocks out as rows, which then become pixels. The caller's image is assigned only at the
 * very end, so a refusal at any step leaves it as it was.
 */
#include "editor/png_image.h"

#include <array>
#include <cstring>
#include <vector>

namespace korvane {

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int ColourTypeRgb = 2;

uint32_t BigEndian(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  // Built once, on the first call: entry n is the CRC remainder of the byte n, so the loop below
  // can take a whole byte per step.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
    crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The zlib stream of stored blocks, unpacked into exactly `expected` bytes.
bool InflateStored(const std::vector<uint8_t>& stream, size_t expected, std::vector<uint8_t>& raw) {
  if (stream.size() < 2)
    return false;
  const uint8_t method = stream[0], flags = stream[1];
  // Deflate, a header divisible by 31 and no preset dictionary: 0x78 0x01 is 30721, or 31 × 991.
  if ((method & 0x0F) != 8 || ((method << 8) | flags) % 31 != 0 || (flags & 0x20) != 0)
    return false;
  size_t at = 2;
  bool last = false;
  while (!last) {
    // `at` never passes the end, so the subtraction cannot wrap; 5 is the header byte and two
    // 16-bit lengths.
    if (stream.size() - at < 5)
      return false;
    const uint8_t header = stream[at];
    last = (header & 1) != 0;
    if (((header >> 1) & 3) != 0)
      return false;  // only stored blocks
    const size_t length = stream[at + 1] | (stream[at + 2] << 8);
    const size_t complement = stream[at + 3] | (stream[at + 4] << 8);
    if ((length ^ 0xFFFF) != complement)
      return false;
    at += 5;
    // raw must start no longer than expected; this check keeps it so, and the unsigned difference
    // never wraps.
    if (stream.size() - at < length || expected - raw.size() < length)
      return false;
    raw.insert(raw.end(), stream.begin() + static_cast<ptrdiff_t>(at),
               stream.begin() + static_cast<ptrdiff_t>(at + length));
    at += length;
  }
  return raw.size() == expected;
}

}  // namespace

bool DecodePng(const uint8_t* bytes, size_t size, Surface& image) {
  if (bytes == nullptr || size < sizeof(Signature) || std::memcmp(bytes, Signature, sizeof(Signature)) != 0) {
    return false;
  }
  size_t at = sizeof(Signature);
  int width = 0, height = 0;
  std::vector<uint8_t> stream;
  bool ended = false;
  while (!ended) {
    // A chunk has 12 bytes besides its data: length, type and CRC, four each.
    if (size - at < 12)
      return false;
    const uint32_t length = BigEndian(bytes + at);
    if (length > size - at - 12)
      return false;
    const uint8_t* type = bytes + at + 4;
    const uint8_t* data = type + 4;
    // The CRC covers the type and the data but not the length, hence length + 4.
    if (Crc32(type, length + 4) != BigEndian(data + length))
      return false;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      // A nonzero width also records that IHDR was seen, so a second one is refused.
      if (length != 13 || width != 0)
        return false;
      const uint32_t w = BigEndian(data), h = BigEndian(data + 4);
      if (w == 0 || h == 0 || w > MaxImageSide || h > MaxImageSide)
        return false;
      if (data[8] != 8 || data[9] != ColourTypeRgb || data[10] != 0 || data[11] != 0 || data[12] != 0)
        return false;
      width = static_cast<int>(w);
      height = static_cast<int>(h);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (width == 0)
        return false;
      // One zlib stream may be split anywhere between IDAT chunks, so it is joined before
      // unpacking.
      stream.insert(stream.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    } else if ((type[0] & 0x20) == 0) {
      return false;  // an unknown chunk that the image needs
    }
    at += 12 + length;
  }
  if (width == 0)
    return false;

  // A filter byte, then three bytes per pixel: a 16 × 16 image has 49-byte rows, 784 in all.
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  std::vector<uint8_t> raw;
  raw.reserve(rowBytes * height);
  if (!InflateStored(stream, rowBytes * height, raw))
    return false;

  Surface decoded = MakeSurface(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = raw.data() + rowBytes * y;
    if (row[0] != 0)
      return false;  // only unfiltered rows
    for (int x = 0; x < width; ++x) {
      decoded.pixels[static_cast<size_t>(y) * width + x] =
          Rgb(row[1 + 3 * x], row[2 + 3 * x], row[3 + 3 * x]);
    }
  }
  image = std::move(decoded);
  return true;
}

}  // namespace korvane
