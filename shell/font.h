// The window's text: a 12-pixel monospace font found through fontconfig, drawn with SDL_ttf.
#pragma once

#include <string>

#include "editor/text.h"

typedef struct _TTF_Font TTF_Font;

namespace korvane {

constexpr int WindowFontCellHeight = 12;
constexpr const char* WindowFontFamily = "DejaVu Sans Mono";

// The file of the system's best match for the family, preferring monospace faces; empty if none.
std::string FindFontFile(const std::string& family);

class TtfTextRenderer final : public TextRenderer {
 public:
  TtfTextRenderer() = default;
  ~TtfTextRenderer() override;
  TtfTextRenderer(const TtfTextRenderer&) = delete;
  TtfTextRenderer& operator=(const TtfTextRenderer&) = delete;

  // Opens the face at the largest size whose line fits in cellHeight pixels. Needs TTF_Init first.
  bool Open(const std::string& fontFile, int cellHeight, std::string& failure);
  void Close();
  void DrawText(Surface& surface, int x, int y, const std::string& text, Colour colour,
                int clipWidth) override;
  // The advance of the text in pixels.
  int Measure(const std::string& text) const;
  int MeasureText(const std::string& text) override { return Measure(text); }

 private:
  TTF_Font* font_ = nullptr;
};

}  // namespace korvane
