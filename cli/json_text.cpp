/*
 * Builds a JSON string literal, outer quotes included, in one pass over the bytes: ASCII is copied
 * or escaped one byte at a time, a longer sequence is copied whole.
 */
#include "cli/json_text.h"

#include <cstdio>

namespace korvane {

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
      ++i;
    } else if (c < 0x80) {
      quoted += static_cast<char>(c);
      ++i;
    } else {
      const int length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      // The length is tested before the loop below, so that text[i + k] stays inside the text.
      bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
      for (int k = 1; whole && k < length; ++k)
        whole = (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
      if (whole) {
        quoted += text.substr(i, static_cast<std::size_t>(length));
        i += static_cast<std::size_t>(length);
      } else {
        quoted += "\\ufffd";
        ++i;
      }
    }
  }
  return quoted + "\"";
}

}  // namespace korvane
