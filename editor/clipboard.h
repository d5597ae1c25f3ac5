// Elements on the clipboard: their parameter file as text, "korvane-elements:" and the file's bytes in
// base64, so they can be pasted into this or another window, or kept anywhere text is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

constexpr const char* ClipboardPrefix = "korvane-elements:";

std::string ElementsAsClipboardText(const std::vector<uint8_t>& parameterFile);
// False for text that does not carry elements (no prefix, not base64, or too long to be a file).
bool ElementsFromClipboardText(const std::string& text, std::vector<uint8_t>& parameterFile);

// RFC 4648 base64 with padding. Decoding skips line breaks and spaces that text tools add and rejects
// anything else outside the alphabet.
std::string EncodeBase64(const std::vector<uint8_t>& bytes);
bool DecodeBase64(const std::string& text, std::size_t from, std::vector<uint8_t>& bytes);

}  // namespace korvane
