/*
 * Finds a font file through fontconfig, then rasterises strings with SDL_ttf and blends them into
 * a surface pixel by pixel. Measuring and drawing share the one open face in font_, so Open has to
 * succeed before either is of use. Without a face, Measure gives 0 and DrawText leaves the surface
 * as it is.
 */
#include "shell/font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace korvane {

std::string FindFontFile(const std::string& family) {
  if (!FcInit())
    return {};
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (pattern != nullptr) {
    // The spacing is added before the substitutions, so it weighs in the match as a wish: a
    // proportional face can still come back when nothing better exists.
    FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        path != nullptr) {
      // The path belongs to the match pattern, so it is copied before that pattern is destroyed.
      file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr)
      FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcFini();
  return file;
}

TtfTextRenderer::~TtfTextRenderer() {
  Close();
}

bool TtfTextRenderer::Open(const std::string& fontFile, int cellHeight, std::string& failure) {
  Close();
  constexpr int LargestPointSize = 16;
  font_ = TTF_OpenFont(fontFile.c_str(), LargestPointSize);
  if (font_ == nullptr) {
    failure = "the font " + fontFile + " cannot be opened: " + TTF_GetError();
    return false;
  }
  int size = LargestPointSize;
  // Shrinks one point at a time from 16 until the line fits the cell. The search ends at 6 points
  // even if that is still too tall.
  while (size > 6 && TTF_FontHeight(font_) > cellHeight)
    TTF_SetFontSize(font_, --size);
  TTF_SetFontHinting(font_, TTF_HINTING_NORMAL);
  return true;
}

void TtfTextRenderer::Close() {
  if (font_ != nullptr)
    TTF_CloseFont(font_);
  font_ = nullptr;
}

int TtfTextRenderer::Measure(const std::string& text) const {
  int width = 0, height = 0;
  if (font_ == nullptr || TTF_SizeUTF8(font_, text.c_str(), &width, &height) != 0)
    return 0;
  return width;
}

void TtfTextRenderer::DrawText(Surface& surface, int x, int y, const std::string& text, Colour colour,
                               int clipWidth) {
  if (font_ == nullptr || text.empty())
    return;
  // Rendered in white because only the alpha is read below; the real colour comes in through
  // BlendPixel.
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr)
    return;
  SDL_Surface* pixels = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (pixels == nullptr)
    return;
  // A negative clipWidth counts as 0 and draws nothing.
  const int right = std::min({surface.width, x + pixels->w, x + std::max(0, clipWidth)});
  const int bottom = std::min(surface.height, y + pixels->h);
  // The glyphs' coverage blends the colour over what is there: a transparent background.
  for (int row = std::max(0, y); row < bottom; ++row) {
    const auto* source = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels->pixels) +
                                                           static_cast<ptrdiff_t>(row - y) * pixels->pitch);
    // Text that starts left of the surface loses its first columns: with x = -3 the loop begins at
    // column 0 and reads source[3].
    for (int column = std::max(0, x); column < right; ++column) {
      const int alpha = static_cast<int>(source[column - x] >> 24);
      if (alpha != 0)
        BlendPixel(surface, column, row, colour, alpha);
    }
  }
  SDL_FreeSurface(pixels);
}

}  // namespace korvane
