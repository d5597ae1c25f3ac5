// One line of text in the window's 12-pixel monospace font, drawn over what is there (no background).
// The shell implements it with the system's font; the editor only asks for text to be drawn.
#pragma once

#include <string>

#include "editor/surface.h"

namespace korvane {

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;
  // (x, y) is the top-left corner of the line's cell; text is UTF-8. Nothing is drawn right of
  // x + clipWidth.
  virtual void DrawText(Surface& surface, int x, int y, const std::string& text, Colour colour,
                        int clipWidth) = 0;
  // The width in pixels that DrawText gives the text. The default counts every character as the
  // monospace font's advance.
  virtual int MeasureText(const std::string& text) {
    int characters = 0;
    for (const unsigned char byte : text)
      characters += (byte & 0xC0) != 0x80 ? 1 : 0;  // UTF-8: continuation bytes add no character
    return characters * 7;
  }
};

}  // namespace korvane
