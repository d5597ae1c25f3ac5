/*
 * Tests text for plain digits and makes names fit for messages, byte by byte and whatever the
 * locale. The message form copies printable ASCII and well-formed UTF-8 and escapes the rest,
 * moving past a whole sequence when it is valid and past one byte when it is not.
 */
#include "files/file_names.h"

#include <cstdio>

namespace korvane {

// Length is not limited: a caller that converts the digits must bound them first, or std::stoi
// throws.
bool IsDecimalNumber(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one (cut short, overlong, a surrogate,
// past U+10FFFF) or encodes a C1 control character.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size())
    return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0u) != 0x80u)
      return 0;
    point = (point << 6) | (byte(k) & 0x3Fu);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // The bytes C2 9B give (0x02 << 6) | 0x1B = 0x9B, a C1 control, so they return 0; E0 80 80 gives
  // 0, below 0x800, and is overlong.
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) || point <= 0x9F)
    return 0;
  return length;
}

}  // namespace

std::string NameForMessage(const std::string& name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (c >= 0x20 && c < 0x7F) {
      shown += name[at++];
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = PrintableSequence(name, at);
      if (length > 0) {
        shown.append(name, at, length);
        at += length;
        continue;
      }
    }
    if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (c == '\r')
      shown += "\\r";
    else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
    // One byte only: after a broken sequence the next byte may start a valid character.
    ++at;
  }
  return shown;
}

}  // namespace korvane
